/*
 * Log turns a message into a line, AddText writes and counts it, and SwitchFile moves on when the
 * count passes the limit. `_currentFileIndex` tells whether the handler is initialised and moves
 * on only once a new file is open and its header written. A null `_file` with an index of 0 or
 * more means a write or switch failed; the next line then reopens the file at that index, so one
 * failure doesn't end logging.
 */
#include "framework/logging/FileLogHandler.h"

#include <fmt/format.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/core/Clock.h"
#include "engine/core/Exceptions.h"
#include "framework/logging/LogRecord.h"

namespace lumo {

namespace fs = std::filesystem;

FileLogHandler::Settings::Settings(std::string filesPath, std::string fileName, std::string header,
                                   std::uint32_t maxFileSize, std::uint32_t maxFilesCount)
    : _filesPath(std::move(filesPath)),
      _fileName(std::move(fileName)),
      _header(std::move(header)),
      _maxFileSize(maxFileSize),
      _maxFilesCount(maxFilesCount) {
    if (_maxFilesCount < 1)
        throw engine::ArgumentOutOfRangeException("maxFilesCount", "A log rotation needs at least one file.");
}

std::string FileLogHandler::Settings::ToString() const {
    return fmt::format("FilePath: {0}; FileName: {1}; Header: {2}; MaxFileSize: {3}; MaxFilesCount: {4}", _filesPath,
                       _fileName, _header, _maxFileSize, _maxFilesCount);
}

FileLogHandler::FileLogHandler(Settings settings) : _settings(std::move(settings)) {}

FileLogHandler::~FileLogHandler() { Close(); }

void FileLogHandler::Init() { SwitchFile(); }

void FileLogHandler::Uninit() {
    Close();
    // Back to the initial state, so that a later Init starts with file 0 rather than the next in
    // turn.
    _sumLength = 0;
    _currentFileIndex = -1;
}

void FileLogHandler::Log(const std::string& tag, LogLevel logLevel, const std::string& message) {
    if (_currentFileIndex < 0)
        throw engine::InvalidOperationException("Uninited logHandler used. Call Init() before log anything");
    AddText(LogRecord::ToLogLine(engine::Clock::Current().UtcNow(), tag, logLevel, message));
}

std::string FileLogHandler::GetFilePath(std::int32_t index) const {
    // An empty folder means the working folder, not the file-system root.
    const std::string& folder = _settings.FilesPath().empty() ? std::string(".") : _settings.FilesPath();
    return fmt::format("{0}/{1}_{2}.log", folder, _settings.FileName(), index);
}

void FileLogHandler::Close() {
    if (_file) std::fclose(_file);
    _file = nullptr;
}

void FileLogHandler::AddText(const std::string& text) {
    if (!_file) {
        // A failed write closed the file; carry on appending where the rotation stands.
        _file = std::fopen(GetFilePath(_currentFileIndex).c_str(), "ab");
        if (!_file)
            throw engine::IOException("Can't open log file " + GetFilePath(_currentFileIndex) + ": " +
                                      std::strerror(errno));
    }
    if (std::fwrite(text.data(), 1, text.size(), _file) != text.size() || std::fflush(_file) != 0) {
        // Saved before Close, since fclose may overwrite errno.
        std::string reason = std::strerror(errno);
        Close();
        throw engine::IOException("Can't write log file " + GetFilePath(_currentFileIndex) + ": " + reason);
    }
    _sumLength += static_cast<std::int64_t>(text.size());
    // The check comes after the write, so a line is never split and a file may pass the limit by
    // its last line: with a limit of 100, a count of 100 stays and 101 switches.
    if (_sumLength > static_cast<std::int64_t>(_settings.MaxFileSize())) SwitchFile();
}

void FileLogHandler::SwitchFile() {
    Close();
    // With three files the index runs -1, 0, 1, 2, 0; with one, 0 + 1 is not below 1 and file 0 is
    // started over.
    std::int32_t next =
        _currentFileIndex + 1 < static_cast<std::int64_t>(_settings.MaxFilesCount()) ? _currentFileIndex + 1 : 0;
    // Errors from the folder and the removal are ignored because fopen decides: "wb" empties a
    // file that could not be removed, and a missing folder makes it fail.
    std::error_code ec;
    if (!_settings.FilesPath().empty()) fs::create_directories(_settings.FilesPath(), ec);
    std::string path = GetFilePath(next);
    fs::remove(path, ec);
    _file = std::fopen(path.c_str(), "wb");
    if (!_file) throw engine::IOException("Can't create log file " + path + ": " + std::strerror(errno));
    std::string head = _settings.Header() + "\n\n";
    if (std::fwrite(head.data(), 1, head.size(), _file) != head.size() || std::fflush(_file) != 0) {
        std::string reason = std::strerror(errno);
        Close();
        throw engine::IOException("Can't write log file " + path + ": " + reason);
    }
    // Reached only on success, so after a failed rotation the old index and count stand, and the
    // next line goes to the old file and tries the switch again. The header isn't counted.
    _sumLength = 0;
    _currentFileIndex = next;
}

std::vector<std::string> FileLogHandler::GetLogFiles() const {
    std::vector<std::string> files;
    std::error_code ec;
    std::string prefix = _settings.FileName() + "_";
    for (fs::directory_iterator it(_settings.FilesPath().empty() ? "." : _settings.FilesPath(), ec), end;
         !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.size() >= prefix.size() + 4 && name.starts_with(prefix) && name.ends_with(".log") &&
            it->is_regular_file(ec))
            files.push_back(it->path().string());
    }
    // Orders by text, not by age or number: game_10.log comes before game_2.log.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace lumo
