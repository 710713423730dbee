// LoadExamples: a button target that loads a scene by name at once.
#pragma once

#include <string_view>

#include "engine/core/Behaviour.h"

namespace Zenmoor::Base {

class LoadExamples : public engine::Behaviour {
 public:
  void LoadExample(std::string_view level);
};

}  // namespace Zenmoor::Base
