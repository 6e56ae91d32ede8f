// SafeWrite.cpp -- the one writer behind the level save and the renderer's
// picture: a temporary beside the target, flushed, then moved over it.
#include "files/SafeWrite.h"

#include "files/OpenFile.h"

#include <random>
#include <vector>

// The name a write reaches: a symbolic link is followed to the file it
// names, even one that does not exist yet, as the shell's ">" does.  False,
// with the last error set, when the links go round in a loop.
static bool WriteTarget(const char* filename, std::string& target)
{
    target.assign(256, '\0');
    for (;;) {
        const DWORD length = GetWriteTargetA(filename, static_cast<DWORD>(target.size()), &target[0]);
        if (length == 0)
            return false;
        if (length < target.size()) {
            target.resize(length);
            return true;
        }
        target.resize(length);
    }
}

// True for a FIFO, a device or a socket: a write must not put a regular
// file in its place.
static bool IsSpecialFile(const std::string& name)
{
    const HANDLE file = CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool special = GetFileType(file) != FILE_TYPE_DISK;
    CloseHandle(file);
    return special;
}

// Creates a new, empty file beside `target` under a name no other file has.
static HANDLE CreateTemporary(const std::string& target, std::string& temporary)
{
    static const char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::minstd_rand pick(std::random_device{}());
#ifdef _WIN32
    const std::string::size_type slash = target.find_last_of("/\\");
#else
    const std::string::size_type slash = target.rfind('/');
#endif
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder + ".leveledit-save-";
        for (int i = 0; i < 6; ++i)
            temporary += Letters[pick() % (sizeof Letters - 1)];
        // Share mode 0: nobody else opens it until it takes the target's place.
        const HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || (GetLastError() != ERROR_FILE_EXISTS &&
                                             GetLastError() != ERROR_ALREADY_EXISTS))
            return file;
    }
    return INVALID_HANDLE_VALUE;
}

// Fills an existing device or pipe where it is; nothing can be replaced.
static std::string WriteInPlace(const std::string& target, const FileFiller& fill)
{
    const HANDLE file = CreateFileA(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return LastErrorText();
    bool ok = fill(file);
    DWORD error = GetLastError();
    if (!CloseHandle(file) && ok) {
        ok = false;
        error = GetLastError();
    }
    SetLastError(error);
    return ok ? std::string() : LastErrorText();
}

// Fills a new temporary beside `target` and closes it; "" with its name in
// `temporary`, else the reason, and no temporary is left.
static std::string WriteTemporary(const std::string& target, const FileFiller& fill, Durability durability,
                                  std::string& temporary)
{
    const HANDLE file = CreateTemporary(target, temporary);
    if (file == INVALID_HANDLE_VALUE)
        return LastErrorText();
    // The data is on the disk before the move, so that a full disk shows
    // here and not later, after the old file is gone.
    bool ok = fill(file) && (durability != Durability::OnDisk || FlushFileBuffers(file));
    DWORD error = GetLastError();
    if (!CloseHandle(file) && ok) {
        ok = false;
        error = GetLastError();
    }
    if (ok)
        return std::string();
    DeleteFileA(temporary.c_str());
    SetLastError(error);
    return LastErrorText();
}

// Why a file may not be replaced ("" when it may): one the user may not
// write, as the shell's ">" refuses it too, even though its folder would
// allow it.  `special` is set for a FIFO, a device or a socket.
static std::string Unwritable(const std::string& target, bool& special)
{
    const DWORD attributes = GetFileAttributesA(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    special = exists && !(attributes & FILE_ATTRIBUTE_DIRECTORY) && IsSpecialFile(target);
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY) && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return LastErrorText();
    }
    return std::string();
}

std::string WriteFileWhole(const char* filename, const FileFiller& fill, NonRegularTarget nonRegular,
                           Durability durability)
{
    if (!filename || !*filename)
        return "no file name given";
    std::string target;
    if (!WriteTarget(filename, target))
        return LastErrorText();

    bool special = false;
    const std::string unwritable = Unwritable(target, special);
    if (!unwritable.empty())
        return unwritable;
    if (special) {
        if (nonRegular == NonRegularTarget::Refuse)
            return "not a regular file";
        return WriteInPlace(target, fill);
    }

    std::string temporary;
    const std::string why = WriteTemporary(target, fill, durability, temporary);
    if (!why.empty())
        return why;
    if (MoveFileExA(temporary.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | (durability == Durability::OnDisk ? MOVEFILE_WRITE_THROUGH : 0)))
        return std::string();
    const DWORD error = GetLastError();
    DeleteFileA(temporary.c_str());
    SetLastError(error);
    return LastErrorText();
}

// Writes `bytes` into an open file.
static bool FillWith(HANDLE file, const std::string& bytes)
{
    // WriteFile takes at most 4 GiB less one byte at a time.
    constexpr std::size_t Chunk = std::size_t(1) << 30;
    DWORD wrote = 0;
    for (std::size_t at = 0; at < bytes.size(); at += Chunk) {
        const std::size_t n = bytes.size() - at < Chunk ? bytes.size() - at : Chunk;
        if (!WriteFile(file, bytes.data() + at, static_cast<DWORD>(n), &wrote, nullptr))
            return false;
        if (wrote != n) {
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
    }
    return true;
}

std::string WriteFileWhole(const char* filename, const std::string& bytes, NonRegularTarget nonRegular,
                           Durability durability)
{
    const FileFiller fill = [&bytes](HANDLE file) { return FillWith(file, bytes); };
    return WriteFileWhole(filename, fill, nonRegular, durability);
}

// Where one file of a set is written, and how.
struct Planned {
    std::string target, temporary;
    bool inPlace = false;   // a device or pipe the user named: written where it is
};

// Where `file` goes: the user's own name follows its links; a name the
// program chose is replaced itself, a link standing there included.
static std::string Plan(const FileToWrite& file, Planned& plan)
{
    if (file.path.empty())
        return "no file name given";
    std::string followed;
    if (!WriteTarget(file.path.c_str(), followed))
        return LastErrorText();
    plan.target = file.userNamed ? followed : file.path;
    if (!file.userNamed && followed != file.path)
        return std::string();   // a link: the move replaces it, whatever it names
    // A folder at the name would fail only the move, after other files of
    // the set are in place: it is refused before anything is written.
    const DWORD attributes = GetFileAttributesA(plan.target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return "a folder of that name is in the way";
    bool special = false;
    const std::string why = Unwritable(plan.target, special);
    if (!why.empty())
        return why;
    if (special && !file.userNamed)
        return "not a regular file";
    plan.inPlace = special;
    return std::string();
}

std::string WriteFilesWhole(const std::vector<FileToWrite>& files, std::string& failedPath,
                            const std::function<std::string()>& beforeMoves)
{
    std::vector<Planned> plans(files.size());
    std::string why;
    size_t i = 0;
    for (; i < files.size() && why.empty(); ++i) {
        const FileFiller fill = [&](HANDLE file) { return FillWith(file, files[i].bytes); };
        why = Plan(files[i], plans[i]);
        if (why.empty() && !plans[i].inPlace)
            why = WriteTemporary(plans[i].target, fill, Durability::OnDisk, plans[i].temporary);
        if (!why.empty())
            failedPath = files[i].path;
    }
    // What cannot be taken back (a device, standard output) is written
    // once every other file is ready to move.
    for (i = 0; i < files.size() && why.empty(); ++i)
        if (plans[i].inPlace) {
            why = WriteInPlace(plans[i].target, [&](HANDLE file) { return FillWith(file, files[i].bytes); });
            if (!why.empty())
                failedPath = files[i].path;
        }
    if (why.empty() && beforeMoves)
        why = beforeMoves();
    for (i = 0; i < files.size() && why.empty(); ++i)
        if (!plans[i].inPlace) {
            if (MoveFileExA(plans[i].temporary.c_str(), plans[i].target.c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
                plans[i].temporary.clear();
            } else {
                why = LastErrorText();
                failedPath = files[i].path;
            }
        }
    // On failure no temporary stays behind.
    for (const Planned& plan : plans)
        if (!why.empty() && !plan.temporary.empty())
            DeleteFileA(plan.temporary.c_str());
    return why;
}

bool FileIdOf(const std::string& path, FileId& id)
{
    const HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    if (!known)
        return false;
    id.volume = info.dwVolumeSerialNumber;
    id.indexHigh = info.nFileIndexHigh;
    id.indexLow = info.nFileIndexLow;
    return true;
}
