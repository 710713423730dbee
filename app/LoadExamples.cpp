#include "app/LoadExamples.h"

#include "app/Sences.h"

namespace Zenmoor::Base {

// An unknown name is reported by the switcher and the current scene stays.
void LoadExamples::LoadExample(std::string_view level) { Sences::LoadScene(level); }

}  // namespace Zenmoor::Base
