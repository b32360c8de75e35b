#pragma once

#include "platform/Platform.h"
#include "platform/Settings.h"

namespace mivona {

class ComponentFactory;

// Everything a window needs from outside, made once at start-up (or by a
// test with fakes) and handed to every window through the registry.
struct Context {
    Settings settings;
    Platform platform;
    ComponentFactory *components = nullptr;
};

} // namespace mivona
