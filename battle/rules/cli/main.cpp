// zenmoor-battle: answers battle rules queries, one JSON line per line of standard input.
#include <iostream>
#include <string>

#include "battle/rules/cli/RulesCli.h"

int main() {
  std::ios::sync_with_stdio(false);
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    std::cout << Zenmoor::Game::Battle::RulesCli::Answer(line) << '\n' << std::flush;
  }
  return 0;
}
