/*
 * Makes a uniquely named folder with mkdtemp and removes it, with its contents, when the object is
 * destroyed. Before removing, MakeRemovable adds owner rights to the root and each folder below
 * it, without following symbolic links, so that folders a test made read-only can be emptied.
 * Filesystem errors go into error codes and are not thrown.
 */
#include "Testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Gives the owner every right on each folder below root, so that removing it cannot be refused.
void MakeRemovable(const fs::path& root)
{
    std::error_code error;
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, error);
    for (const fs::directory_entry& entry : fs::directory_iterator(root, error))
        if (entry.is_directory(error) && !entry.is_symlink(error))
            MakeRemovable(entry.path());
}
} // namespace

TemporaryFolder::TemporaryFolder(const std::string& prefix)
{
    std::error_code error;
    fs::path base = fs::temp_directory_path(error);
    // Falls back to /tmp when no temporary folder can be found.
    if (error)
        base = "/tmp";
    std::string pattern = (base / (prefix + "-XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkdtemp replaces the XXXXXX in place, so it needs a writable NUL-terminated copy of the
    // pattern.
    if (mkdtemp(name.data()) == nullptr)
    {
        ADD_FAILURE() << "cannot make a temporary folder " << pattern;
        return;
    }
    m_Path = name.data();
}

TemporaryFolder::~TemporaryFolder()
{
    // A folder that could not be made leaves the path empty, so there is nothing to remove.
    if (m_Path.empty())
        return;
    MakeRemovable(m_Path);
    std::error_code error;
    fs::remove_all(m_Path, error);
}
