// DrawFrame against its floor, and key throughput, on the headless backend.
// The floor is what no renderer of this frame can skip: clearing 640x480
// bytes and computing the 629 sine and cosine pairs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/core/graphics.h"
#include "platform/core/pc_keys.h"
#include "platform/headless/headless_backend.h"
#include "src/oscilloscope.h"

namespace xyscope {
namespace {

void OpenHeadless(HeadlessBackend& backend) {
  SetBackend(backend);
  CloseGraph();
  std::int16_t driver = kDetect, mode = 0;
  InitGraph(driver, mode, "");
  SignalSettings = {100, 100, 1, 1, 0.0, 0.0};
}

void BM_Floor(benchmark::State& state) {
  static std::vector<std::uint8_t> screen(kScreenWidth * kScreenHeight);
  // The settings come from memory, as DrawFrame's do; constants would let
  // the compiler fold the two calls into one sincos and flatter the floor.
  SignalSettingsRecord s = {100, 100, 1, 1, 0.0, 0.0};
  benchmark::DoNotOptimize(&s);
  for (auto _ : state) {
    benchmark::ClobberMemory();
    std::memset(screen.data(), 0, screen.size());
    benchmark::DoNotOptimize(screen.data());
    for (double t = 0.0; t <= 6.2831853072; t += 0.01) {
      double x = s.AmplitudeX * std::sin(s.MultiplierX * t + s.PhaseX * 0.5235987756);
      double y = s.AmplitudeY * std::cos(s.MultiplierY * t + s.PhaseY * 0.5235987756);
      benchmark::DoNotOptimize(x);
      benchmark::DoNotOptimize(y);
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Floor);

void BM_DrawFrame(benchmark::State& state) {
  HeadlessBackend backend;
  OpenHeadless(backend);
  for (auto _ : state) {
    DrawFrame();
    benchmark::DoNotOptimize(CurrentScreen().pixels().data());
  }
  CloseGraph();
}
BENCHMARK(BM_DrawFrame);

// 100,000 queued keys, each handled and followed by a full frame, as the
// program's loop does. The keys cycle through all six controls.
void BM_KeyThroughput(benchmark::State& state) {
  constexpr int kKeys = 100'000;
  const KeyPress cycle[] = {KeyPress::Scan(pc::kHome), KeyPress::Scan(pc::kLeft),  KeyPress::Scan(pc::kUp),
                            KeyPress::Scan(pc::kEnd),  KeyPress::Scan(pc::kRight), KeyPress::Scan(pc::kDown)};
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<KeyPress> keys;
    keys.reserve(kKeys);
    for (int i = 0; i < kKeys; ++i) keys.push_back(cycle[i % 6]);
    HeadlessBackend backend(std::move(keys));
    OpenHeadless(backend);
    state.ResumeTiming();
    for (int i = 0; i < kKeys; ++i) {
      HandleKey(LastKey);
      DrawFrame();
    }
    state.PauseTiming();
    CloseGraph();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_KeyThroughput)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace xyscope

BENCHMARK_MAIN();
