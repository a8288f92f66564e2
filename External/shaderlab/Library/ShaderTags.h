#pragma once

#include <string>

namespace ShaderLab
{
// The tag table: tag names and values share IDs 0, 1, 2 ... in order of first use, compared without ASCII case.
int GetShaderTagID(const std::string& text);
// The text first given for the ID; "<unknown tag>" for an ID not in the table.
const std::string& GetShaderTagName(int tagID);
// Empties the table (library shutdown).
void ClearShaderTags();
} // namespace ShaderLab
