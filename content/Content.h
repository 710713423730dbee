// The game's scene data: every scene builder and object template, registered with the current engine.
#pragma once

namespace content {

// Registers every scene (by name and build index) and every template (by resource path).
void RegisterAll();

}  // namespace content
