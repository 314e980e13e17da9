#pragma once
// Numbers as the platform writes them into texts by default.

#include <string>

namespace citybus {

// The shortest text that reads back as the same float: 12.7f gives "12.7", 40 gives "40".
std::string number_text(float value);

}  // namespace citybus
