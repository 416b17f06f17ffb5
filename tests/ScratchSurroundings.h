#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace mur::test
{

// A test process's own surroundings: a fresh folder that is its temporary
// folder (TMPDIR: scratch files, dragged clips) and its home (presets,
// settings, a hosted plug-in's configuration), removed with everything in it
// when the process ends. Nothing a user or an earlier run left on the machine
// changes a result, and nothing written here is left behind. Made before
// JUCE starts, which reads these locations once.
class ScratchSurroundings
{
public:
    ScratchSurroundings()
    {
        const auto* base = std::getenv ("TMPDIR");
        auto pattern = std::string (base != nullptr && *base != 0 ? base : "/tmp") + "/mur-test-XXXXXX";
        if (mkdtemp (pattern.data()) == nullptr)
            return;

        root = pattern;
        const auto home = root / "home", temporary = root / "tmp";
        std::filesystem::create_directories (home / ".config");
        std::filesystem::create_directories (temporary);

        // An X connection's credentials stay where they were.
        if (const auto* oldHome = std::getenv ("HOME"); oldHome != nullptr && std::getenv ("XAUTHORITY") == nullptr)
            setenv ("XAUTHORITY", (std::string (oldHome) + "/.Xauthority").c_str(), 1);

        setenv ("TMPDIR", temporary.c_str(), 1);
        setenv ("HOME", home.c_str(), 1);
        setenv ("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        setenv ("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
        setenv ("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    }

    ~ScratchSurroundings()
    {
        std::error_code ignored;
        if (! root.empty())
            std::filesystem::remove_all (root, ignored);
    }

    ScratchSurroundings (const ScratchSurroundings&) = delete;
    ScratchSurroundings& operator= (const ScratchSurroundings&) = delete;

private:
    std::filesystem::path root;
};

} // namespace mur::test
