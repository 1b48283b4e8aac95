#pragma once
// The operating system's permissions, by name (for instance
// "android.permission.READ_EXTERNAL_STORAGE"). A request asks the player and does
// not wait for the answer; the answer shows in later IsGranted calls.

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class World;

class IPermissions {
 public:
  virtual ~IPermissions() = default;
  virtual bool IsGranted(std::string_view permission) const = 0;
  virtual void Request(std::string_view permission) = 0;
};

// The world's permission service; installs a SimulatedPermissions when none is set.
IPermissions& PermissionService(World& world);

// Grants what `granted` lists; records every request and, when `grantOnRequest`
// is set, the simulated player says yes to it.
class SimulatedPermissions final : public IPermissions {
 public:
  static SimulatedPermissions* Of(World& world);

  std::set<std::string, std::less<>> granted;
  bool grantOnRequest = false;

  bool IsGranted(std::string_view permission) const override { return granted.find(permission) != granted.end(); }
  void Request(std::string_view permission) override;

  const std::vector<std::string>& requests() const { return requests_; }

 private:
  std::vector<std::string> requests_;
};

}  // namespace platform
