#pragma once

#include <string>

// A fresh folder under the system's temporary folder ($TMPDIR, else /tmp) for one test or fixture, removed with
// everything in it when the object goes (read-only folders inside included). Its name starts with the prefix.
class TemporaryFolder
{
public:
    explicit TemporaryFolder(const std::string& prefix = "vezud-test");
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    // The folder's absolute path (empty, with a test failure reported, when it could not be made).
    const std::string& Path() const { return m_Path; }
    // A path inside the folder.
    std::string File(const std::string& name) const { return m_Path + "/" + name; }

private:
    std::string m_Path;
};
