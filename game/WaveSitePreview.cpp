#include "game/WaveSitePreview.h"

#include <algorithm>
#include <memory>
#include <numeric>

#include "game/WaveSiteScene.h"
#include "platform/physics/Physics.h"
#include "platform/core/World.h"
#include "waves/Spawners/PerWaveCustom.h"
#include "waves/Spawners/PerWaveRandomPool.h"
#include "waves/Spawners/TimedSpawner.h"

namespace robo::game {

using platform::Color;
using platform::Micros;
using platform::SecondsToMicros;

namespace {

// Keeps every log line with the scaled time it was written at.
class TimedLogSink final : public platform::ILogSink {
 public:
  TimedLogSink(const platform::World& world, PreviewReport& report) : world_(world), report_(report) {}
  void Write(const platform::LogEntry& entry) override {
    report_.log.push_back(entry);
    report_.logTimes.push_back(world_.time().time());
  }

 private:
  const platform::World& world_;
  PreviewReport& report_;
};

// Wave colours, distinct on the picture's grey ground; each site starts further along the list.
Color WaveColor(int wave) {
  static const Color palette[] = {{0.12f, 0.47f, 0.71f, 1}, {1.0f, 0.50f, 0.05f, 1}, {0.17f, 0.63f, 0.17f, 1},
                                  {0.58f, 0.40f, 0.74f, 1}, {0.09f, 0.75f, 0.81f, 1}, {0.55f, 0.34f, 0.29f, 1},
                                  {0.89f, 0.47f, 0.76f, 1}, {0.74f, 0.74f, 0.13f, 1}};
  return palette[static_cast<std::size_t>(wave) % (sizeof palette / sizeof palette[0])];
}

std::string WaveLabel(const SiteSummary& site, int wave) {
  return site.name + (site.kind == SpawnerType::TimedSpawner ? " run " : " wave ") + std::to_string(wave + 1);
}

SiteSummary Summarise(const SiteData& site) {
  SiteSummary s;
  s.name = site.name;
  s.kind = site.spawner.kind;
  if (s.kind == SpawnerType::TimedSpawner) return s;
  s.waveCount = static_cast<int>(site.spawner.waves.size());
  for (std::size_t w = 0; w < site.spawner.waves.size(); ++w) {
    WaveSummary wave;
    wave.number = static_cast<int>(w + 1);
    const WaveData& data = site.spawner.waves[w];
    if (s.kind == SpawnerType::PerWaveRandomPool) {
      wave.planned = data.poolSize;
    } else {
      wave.planned = 0;
      for (const EnemyEntryData& e : data.enemies) wave.planned += e.amount;
    }
    s.waves.push_back(wave);
  }
  return s;
}

WaveSummary& WaveAt(SiteSummary& site, int wave) {
  while (static_cast<int>(site.waves.size()) <= wave) {
    WaveSummary w;
    w.number = static_cast<int>(site.waves.size()) + 1;
    site.waves.push_back(w);
  }
  return site.waves[static_cast<std::size_t>(wave)];
}

}  // namespace

PreviewReport RunWaveSitePreview(const WaveSiteData& data, const PreviewOptions& options) {
  PreviewReport report;
  report.seed = options.seed.value_or(data.seed);
  report.seconds = options.seconds.value_or(data.seconds);
  report.frameSeconds = data.frameSeconds;

  platform::WorldOptions worldOptions;
  worldOptions.seed = report.seed;
  platform::World world(worldOptions);
  world.log().ClearSinks();
  world.log().AddSink(std::make_shared<TimedLogSink>(world, report));

  WaveSiteScene scene = BuildWaveSite(world, data);
  for (const SiteData& site : data.sites) report.sites.push_back(Summarise(site));

  struct LastGroup {
    float time = -1.0f;
    int wave = -1;
  };
  std::vector<LastGroup> lastGroup(data.sites.size());
  for (std::size_t i = 0; i < scene.spawners.size(); ++i) {
    scene.spawners[i]->onUnitPlaced = [&, i](platform::GameObject& unit, int wave) {
      const float now = world.time().time();
      SiteSummary& site = report.sites[i];
      WaveSummary& summary = WaveAt(site, wave);
      ++summary.placed;
      if (summary.firstAt < 0) summary.firstAt = now;
      summary.lastAt = now;
      if (lastGroup[i].time != now || lastGroup[i].wave != wave) ++summary.groups;
      lastGroup[i] = {now, wave};
      SpawnMark mark;
      mark.site = i;
      mark.wave = wave;
      mark.position = unit.transform().position();
      if (const auto* box = unit.GetComponent<platform::BoxCollider>())
        mark.radius = std::max(0.1f, 0.4f * std::min(box->size.x, box->size.z));
      report.spawns.push_back(mark);
    };
  }

  std::vector<bool> wasInRun(scene.spawners.size(), false);
  auto track = [&] {
    const float now = world.time().time();
    for (std::size_t i = 0; i < scene.spawners.size(); ++i) {
      Skirmora::Spawners::SpawnerBase& spawner = *scene.spawners[i];
      SiteSummary& site = report.sites[i];
      if (site.kind == SpawnerType::TimedSpawner) {
        // A run that places nothing is listed too.
        if (const auto* timed = dynamic_cast<const Skirmora::Spawners::TimedSpawner*>(&spawner);
            timed && timed->RunsStarted() > 0)
          WaveAt(site, timed->RunsStarted() - 1);
        const bool inRun = spawner.WaveInProgress();
        if (wasInRun[i] && !inRun && !site.waves.empty() && site.waves.back().completedAt < 0)
          site.waves.back().completedAt = now;
        wasInRun[i] = inRun;
      } else {
        for (std::size_t w = 0; w < site.waves.size(); ++w)
          if (site.waves[w].completedAt < 0 && spawner.IsWaveCompleted(static_cast<int>(w)))
            site.waves[w].completedAt = now;
      }
    }
  };

  std::vector<std::size_t> order(data.schedule.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return data.schedule[a].at < data.schedule[b].at; });
  for (const ScheduleEntry& e : data.schedule) report.schedule.push_back({e, false});
  std::size_t next = 0;
  auto fireDue = [&] {
    while (next < order.size() && SecondsToMicros(data.schedule[order[next]].at) <= world.time().scaledNow()) {
      report.schedule[order[next]].reached = true;
      scene.manager->StartAllConfigWaves(data.schedule[order[next]].wave);
      ++next;
      track();
    }
  };

  world.Step(0.0f);  // every component starts
  fireDue();
  const Micros end = SecondsToMicros(report.seconds);
  while (world.time().scaledNow() < end) {
    world.Step(data.frameSeconds);
    track();
    fireDue();
    if (report.spawns.size() > static_cast<std::size_t>(kMaxUnitsPlaced)) {
      report.error = "stopped at " + std::to_string(world.time().time()) + " s: more than " +
                     std::to_string(kMaxUnitsPlaced) + " units placed";
      break;
    }
  }

  report.totalLabel = scene.totalLabel->text;
  report.deployedLabel = scene.deployedLabel->text;
  report.aliveLabel = scene.aliveLabel->text;
  report.managerStarted = scene.manager->SpawnersStarted();
  report.managerFinishedCount = scene.manager->AmountSpawnersFinished();
  report.managerFinished = scene.manager->SpawnersFinished();
  report.sitesInManager = static_cast<int>(scene.manager->WaveConfigurators().size());
  for (std::size_t i = 0; i < scene.spawners.size(); ++i) report.sites[i].inRun = scene.spawners[i]->WaveInProgress();

  platform::DebugDraw recorder;
  recorder.CaptureScene(world);
  for (const SpawnMark& mark : report.spawns) {
    recorder.color = WaveColor(mark.wave + 3 * static_cast<int>(mark.site));
    recorder.SetOwner(WaveLabel(report.sites[mark.site], mark.wave) + " spawn");
    recorder.DrawSphere(mark.position, mark.radius);
  }
  report.drawing = recorder.shapes();
  // The start areas' last-point markers go on top of the spawn marks that would hide them.
  std::stable_partition(report.drawing.begin(), report.drawing.end(), [](const platform::DebugShape& s) {
    return !(s.kind == platform::ShapeKind::SolidSphere && s.color == Color::red() && s.radius == 0.1f);
  });

  world.log().ClearSinks();
  return report;
}

std::string PreviewSvg(const PreviewReport& report, const std::string& title) {
  platform::SvgOptions options;
  options.title = title;
  return platform::WriteSvg(report.drawing, options);
}

}  // namespace robo::game
