// The list of content areas. An area is a function that registers scenes and templates; add yours
// to Areas() in Registration.cpp.
#pragma once

#include <vector>

namespace content {

using Area = void (*)();
const std::vector<Area>& Areas();

}  // namespace content
