/*
 * Fills in an audio clip's m_Type from its data file when the description leaves it out.
 * AudioClipFields copies the given fields and returns. Only when they are a map without m_Type,
 * and m_AudioData is a map holding just a scalar file key, does it read up to 16 bytes of that
 * file so SoundTypeOfHeader can pick the type from its leading bytes. Each failure sets a message
 * with the description path and line and returns false.
 */
#include "Tools/DataBuilder/AudioClipDescription.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "Runtime/Utilities/Word.h"
#include "Tools/DataBuilder/FieldWriter.h"

namespace
{
// The sound type a file's first bytes show; 0 when none.
int SoundTypeOfHeader(const unsigned char* header, size_t size)
{
    if (size >= 12 && std::memcmp(header, "RIFF", 4) == 0 && std::memcmp(header + 8, "WAVE", 4) == 0)
        return 20;
    if (size >= 12 && std::memcmp(header, "FORM", 4) == 0 &&
        (std::memcmp(header + 8, "AIFF", 4) == 0 || std::memcmp(header + 8, "AIFC", 4) == 0))
        return 2;
    if (size >= 4 && std::memcmp(header, "OggS", 4) == 0)
        return 14;
    if (size >= 3 && std::memcmp(header, "ID3", 3) == 0)
        return 13;
    // A bare MPEG frame header without an ID3 tag: 0xFF and then the top three bits set.
    if (size >= 2 && header[0] == 0xFF && (header[1] & 0xE0) == 0xE0)
        return 13;
    return 0;
}
} // namespace

bool AudioClipFields(const SourceFile& file, const YAML::Node& fields, YAML::Node& result, std::string& message)
{
    result = fields.IsDefined() ? YAML::Clone(fields) : YAML::Node();
    // Returns true with the copy unchanged when the fields are not a map or already give m_Type.
    if (!fields.IsMap() || fields["m_Type"])
        return true;
    const YAML::Node data = fields["m_AudioData"];
    if (!data.IsMap() || data.size() != 1 || !data["file"] || !data["file"].IsScalar())
        return true;
    std::filesystem::path path;
    std::string reason;
    // YAML marks count lines from zero, so one is added for the message.
    const int line = data.Mark().line + 1;
    if (!ContentFilePath(file, data["file"].as<std::string>(), path, reason))
    {
        message = Format("%s:%d: field 'm_AudioData': %s", file.descriptionPath.c_str(), line, reason.c_str());
        return false;
    }
    unsigned char header[16] = {};
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        message = Format("%s:%d: field 'm_AudioData': cannot read '%s'", file.descriptionPath.c_str(), line,
                         path.string().c_str());
        return false;
    }
    in.read(reinterpret_cast<char*>(header), sizeof(header));
    // Passes the count actually read, so a file shorter than a signature cannot match on the
    // zeroed rest of the buffer.
    const int type = SoundTypeOfHeader(header, size_t(in.gcount()));
    if (type == 0)
    {
        message = Format("%s:%d: field 'm_AudioData': '%s' is not a WAV, AIFF, Ogg or MP3 file (give m_Type)",
                         file.descriptionPath.c_str(), line, path.string().c_str());
        return false;
    }
    result["m_Type"] = type;
    return true;
}
