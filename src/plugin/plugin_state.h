#pragma once
// The plug-in part of the EngineState: the layer slots `setlayer` fills, and what a host
// callback could not hand through a plug-in's C frames.

#include <array>
#include <cstdint>
#include <exception>
#include <string>

namespace torvane::plugin {

inline constexpr int kLayerCount = 32;

struct LayerSlot {
  int32_t interval = 0;  // milliseconds between Timer calls; 0: no timer
  uint32_t last_tick = 0;
  void* initialize = nullptr;
  void* finalize = nullptr;
  void* timer = nullptr;
  void* draw = nullptr;
  void* message = nullptr;
  std::string params;
};

struct PluginState {
  std::array<LayerSlot, kLayerCount> layers;
  // An end of the run (a confirmed close, the time limit) or an error met inside a host
  // callback: exceptions must not unwind through a plug-in, so it waits here until the plug-in
  // returns.
  std::exception_ptr pending;
};

}  // namespace torvane::plugin
