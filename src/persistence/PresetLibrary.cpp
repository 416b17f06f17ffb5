#include "PresetLibrary.h"

namespace mur
{
namespace
{
juce::File& documentsOverride()
{
    static juce::File folder;
    return folder;
}

bool isInside (const juce::File& file, const juce::File& folder)
{
    return file == folder || file.isAChildOf (folder);
}

bool hasPresetExtension (const juce::String& fileName)
{
    return fileName.endsWithIgnoreCase (PresetLibrary::extension);
}

// Why a file name could not be a preset on one of the two systems MUR runs
// on, or an empty text. Windows is the stricter: it refuses these
// characters, names of devices (with any extension) and a name ending in a
// space or a full stop; Linux refuses only "/" and a zero, and both limit a
// name to 255 units.
juce::String whyNotAFileName (const juce::String& fileName)
{
    const auto stem = fileName.substring (0, fileName.length() - juce::String (PresetLibrary::extension).length());

    if (stem.trim().isEmpty())
        return "A preset needs a name.";

    for (auto c : fileName)
        if (c < 32 || juce::String ("<>:\"/\\|?*").containsChar (c))
            return "A preset name cannot contain < > : \" / \\ | ? * or control characters.";

    const auto device = stem.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();
    static const juce::StringArray devices { "CON", "PRN", "AUX", "NUL", "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
                                             "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9" };
    if (devices.contains (device))
        return "\"" + stem + "\" is a device name on Windows and cannot be a preset name.";

    if (fileName.getNumBytesAsUTF8() > 255 || fileName.length() > 255)
        return "That preset name is too long.";

    return {};
}
} // namespace

bool PresetLibrary::isPresetFile (const juce::File& file)
{
    if (hasPresetExtension (file.getFileName()))
        return true;

    // A preset an earlier version saved without the extension: a state
    // document, which begins with the XML declaration and the Arp element.
    if (file.isHidden() || file.getSize() > maxPresetFileBytes || file.getSize() < 64)
        return false;

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return false;

    char head[160] {};
    const auto read = in.read (head, sizeof (head) - 1);
    const auto text = juce::String::fromUTF8 (head, juce::jmax (0, read));
    return text.startsWith ("<?xml") && text.contains ("<Arp ");
}

juce::String PresetLibrary::presetNameOf (const juce::File& file)
{
    const auto name = file.getFileName();
    return (hasPresetExtension (name) ? name.dropLastCharacters (juce::String (extension).length()) : name).trim();
}

juce::Result PresetLibrary::saveTargetFor (const juce::File& chosen, juce::File& target)
{
    const auto typed = chosen.getFileName();
    const auto fileName = hasPresetExtension (typed) ? typed : typed + extension;

    if (const auto problem = whyNotAFileName (fileName); problem.isNotEmpty())
        return juce::Result::fail (problem);

    target = chosen.getSiblingFile (fileName);
    return juce::Result::ok();
}

void PresetLibrary::setDocumentsFolderOverride (const juce::File& folder)
{
    documentsOverride() = folder;
}

juce::File PresetLibrary::getDocumentsFolderOverride()
{
    return documentsOverride();
}

PresetLibrary::PresetLibrary (juce::File documentsFolder)
    : documents (documentsFolder != juce::File() ? documentsFolder
                 : documentsOverride() != juce::File() ? documentsOverride()
                                                        : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory))
{
}

juce::File PresetLibrary::presetsFolder() const
{
    return documents.getChildFile ("Corvane").getChildFile ("MUR").getChildFile ("Presets");
}

juce::File PresetLibrary::factoryFolder() const
{
    return presetsFolder().getChildFile ("Factory");
}

void PresetLibrary::ensureFolders() const
{
    presetsFolder().createDirectory();
    factoryFolder().createDirectory();
}

juce::File PresetLibrary::find (const juce::String& presetName) const
{
    if (presetName.isEmpty())
        return {};

    const auto target = (hasPresetExtension (presetName) ? presetName.dropLastCharacters (juce::String (extension).length())
                                                          : presetName).trim();
    const auto factory = factoryFolder();
    const auto named = [&target] (const juce::File& file)
    {
        return presetNameOf (file).equalsIgnoreCase (target) && isPresetFile (file);
    };

    if (factory.isDirectory())
        for (const auto& entry : juce::RangedDirectoryIterator (factory, true, "*"))
            if (named (entry.getFile()))
                return entry.getFile();

    const auto presets = presetsFolder();

    if (presets.isDirectory())
        for (const auto& entry : juce::RangedDirectoryIterator (presets, true, "*"))
            if (! isInside (entry.getFile(), factory) && named (entry.getFile()))
                return entry.getFile();

    return {};
}

juce::Array<juce::File> PresetLibrary::list (const juce::File& folder)
{
    if (! folder.isDirectory())
        return {};

    auto files = folder.findChildFiles (juce::File::findFiles, false, "*");
    files.removeIf ([] (const juce::File& file) { return ! isPresetFile (file); });

    std::stable_sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        return a.getFullPathName().compareNatural (b.getFullPathName(), false) < 0;
    });

    return files;
}

std::vector<PresetLibrary::MenuGroup> PresetLibrary::menuGroups() const
{
    const auto byPath = [] (const juce::File& a, const juce::File& b)
    {
        return a.getFullPathName().compareNatural (b.getFullPathName(), false) < 0;
    };

    juce::Array<juce::File> factoryFolders { factoryFolder() }, userFolders { presetsFolder() };
    for (const auto& entry : juce::RangedDirectoryIterator (factoryFolder(), true, "*", juce::File::findDirectories))
        factoryFolders.add (entry.getFile());
    std::stable_sort (factoryFolders.begin() + 1, factoryFolders.end(), byPath);
    for (const auto& entry : juce::RangedDirectoryIterator (presetsFolder(), true, "*", juce::File::findDirectories))
        if (entry.getFile() != factoryFolder() && ! entry.getFile().isAChildOf (factoryFolder()))
            userFolders.add (entry.getFile());
    std::stable_sort (userFolders.begin(), userFolders.end(), byPath);

    std::vector<MenuGroup> groups;
    const auto add = [&] (const juce::File& folder, bool factory)
    {
        if (auto files = list (folder); ! files.isEmpty())
            groups.push_back ({ folder == factoryFolder() ? juce::String() : folder.getRelativePathFrom (presetsFolder()),
                                factory, std::move (files) });
    };
    for (const auto& folder : factoryFolders)
        add (folder, true);
    for (const auto& folder : userFolders)
        add (folder, false);
    return groups;
}

juce::Array<juce::File> PresetLibrary::listAll() const
{
    juce::Array<juce::File> files;
    for (const auto& group : menuGroups())
        files.addArray (group.files);
    return files;
}

juce::Array<juce::File> PresetLibrary::walkable (const juce::File& currentFolder) const
{
    auto files = list (currentFolder);
    if (files.isEmpty() && currentFolder == presetsFolder())
        return list (factoryFolder());
    return files;
}

juce::File PresetLibrary::loadDialogFolder (const juce::File& currentFolder) const
{
    return currentFolder.isDirectory() ? currentFolder : presetsFolder();
}

juce::File PresetLibrary::saveDialogFolder (const juce::File& currentFolder) const
{
    const auto folder = loadDialogFolder (currentFolder);
    return isInside (folder, factoryFolder()) ? presetsFolder() : folder;
}

juce::File PresetLibrary::adjacent (const juce::Array<juce::File>& files, const juce::String& displayedName, bool next)
{
    if (files.isEmpty())
        return {};

    int index = -1;
    if (displayedName.isNotEmpty())
        for (int i = 0; i < files.size(); ++i)
            if (presetNameOf (files[i]).equalsIgnoreCase (displayedName))
            {
                index = i;
                break;
            }

    const auto count = files.size();
    const auto chosen = index < 0 ? (next ? 0 : count - 1) : (next ? (index + 1) % count : (index - 1 + count) % count);
    return files[chosen];
}

} // namespace mur
