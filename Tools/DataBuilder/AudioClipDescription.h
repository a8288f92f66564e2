#pragma once

#include <string>

#include <yaml-cpp/yaml.h>

struct SourceFile;

// An AudioClip's fields as the field writer takes them, with "m_Type" read from the header of the file that
// "m_AudioData: { file: path }" names when the description leaves it out (WAV 20, AIFF 2, Ogg 14, MPEG 13). False
// with "file:line: field 'm_AudioData': reason" for a file whose kind is not known.
bool AudioClipFields(const SourceFile& file, const YAML::Node& fields, YAML::Node& result, std::string& message);
