// Where the program's command-line tools are: beside the running executable (build/bin in a
// source tree, the prefix's bin/ once installed). Messages name a tool by this path, so that
// the command shown can be copied and run as it is, whatever folder the user is in.
//
// Thread: any.
#pragma once

#include <string>

namespace vyr {

// The full path of the tool named (for example "vyrlume-db") beside the running executable;
// the bare name when the executable's own path cannot be read.
std::string toolPath(const std::string& name);

}  // namespace vyr
