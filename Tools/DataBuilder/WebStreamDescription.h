#pragma once

#include <string>

// Builds the web stream files described in CONTENT/WebStreams/*.yaml into OUTPUT/Raw/<name>.vezud, after the
// data folder's files are built. A description names its members (built files of OUTPUT by name, or files
// under CONTENT), its levels as member counts, the signature and the stream version:
//
//   signature: VezudWeb           # or VezudRaw (stored)
//   stream version: 3             # 1 to 3 (a stored stream needs 2 or more)
//   levels before streaming: 1
//   levels: [1]
//   members:
//     - { built: level2 }                      # named after the built file
//     - { file: Textures/Checker.png, name: checker.png }
//
// False with "file:line: message" when a description or a member is wrong; nothing is written then.
bool BuildWebStreams(const std::string& contentFolder, const std::string& outputFolder, std::string& error);
