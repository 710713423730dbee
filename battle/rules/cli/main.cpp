// zenmoor-battle: answers battle rules queries, one JSON line per line of standard input.
#include <iostream>
#include <string>

#include "battle/rules/cli/RulesCli.h"

int main() {
  std::ios::sync_with_stdio(false);
  Zenmoor::Game::Battle::RulesCli::Session session;  // "open", then moves only
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    std::cout << session.Answer(line) << '\n' << std::flush;
  }
  return 0;
}
