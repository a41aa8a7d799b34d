#pragma once
// Writes log lines to a rotation of files "<FilesPath>/<FileName>_<i>.log", i = 0 .. MaxFilesCount-1.
// Each file starts with the header line; once the UTF-8 bytes written to a file exceed
// MaxFileSize the next file is started afresh (after the last one comes file 0 again, replacing
// the oldest). Every line is flushed to the operating system as it is written, so a crash of
// the program loses nothing already logged.
//
//   auto files = std::make_shared<lumo::FileLogHandler>(
//       lumo::FileLogHandler::Settings(dataDir + "/logs", "game", "Bexmoor 1.0", 512 * 1024, 3));
//   lumo::LogManager::Instance().RegisterLogHandler(files);
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "framework/logging/ILogHandler.h"

namespace lumo {

class FileLogHandler final : public ILogHandler {
public:
    class Settings {
    public:
        // `maxFilesCount` below 1 throws ArgumentOutOfRangeException.
        Settings(std::string filesPath, std::string fileName, std::string header, std::uint32_t maxFileSize,
                 std::uint32_t maxFilesCount = 2);
        const std::string& FilesPath() const { return _filesPath; }
        const std::string& FileName() const { return _fileName; }
        const std::string& Header() const { return _header; }
        std::uint32_t MaxFileSize() const { return _maxFileSize; }
        std::uint32_t MaxFilesCount() const { return _maxFilesCount; }
        // "FilePath: ...; FileName: ...; Header: ...; MaxFileSize: ...; MaxFilesCount: ...".
        std::string ToString() const;

    private:
        std::string _filesPath, _fileName, _header;
        std::uint32_t _maxFileSize, _maxFilesCount;
    };

    explicit FileLogHandler(Settings settings);
    ~FileLogHandler() override;
    FileLogHandler(const FileLogHandler&) = delete;
    FileLogHandler& operator=(const FileLogHandler&) = delete;

    // Starts file 0 (creating the folder when needed).
    void Init() override;
    // Stops writing; the files stay on disk.
    void Uninit() override;
    // Appends the record's line to the current file, rotating when it is full. Not initialised:
    // InvalidOperationException; a file-system failure: IOException (the file is closed first).
    void Log(const std::string& tag, LogLevel logLevel, const std::string& message) override;

    // The log files of this base name present in the folder, sorted by name.
    std::vector<std::string> GetLogFiles() const;
    const Settings& GetSettings() const { return _settings; }
    // The index of the file being written, -1 while not initialised.
    std::int32_t CurrentFileIndex() const { return _currentFileIndex; }

private:
    std::string GetFilePath(std::int32_t index) const;
    void AddText(const std::string& text);
    void SwitchFile();
    void Close();

    Settings _settings;
    std::int32_t _currentFileIndex = -1;
    std::int64_t _sumLength = 0;
    std::FILE* _file = nullptr;
};

}  // namespace lumo
