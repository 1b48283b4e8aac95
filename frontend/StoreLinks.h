#pragma once
// The two store addresses the main menu opens: the developer's page in the
// application store and this game's own page (for rating). Settings: a release
// build or a settings file replaces them with Apply before the menu scene runs;
// every new world starts from the defaults.

#include <string>

struct StoreLinks {
  std::string developerPage = "https://play.google.com/store/apps/developer?id=Example+Studio";
  std::string gamePage = "https://play.google.com/store/apps/details?id=com.example.robo";

  static const StoreLinks& Active();
  static void Apply(const StoreLinks& links);
};
