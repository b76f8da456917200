// Element files from disk; see element_files.h.
#include "station/element_files.h"

#include <cstdio>
#include <string>

#include "platform/files.h"

namespace quorvel::orbit {

namespace {

// A station file's lines by platform::readLine; no lines when it could not be opened.
class FileLines final : public TextLines {
public:
    explicit FileLines(std::string_view fileName) : file_(platform::openFile(fileName, "rb")) {}
    ~FileLines() override
    {
        if (file_) std::fclose(file_);
    }
    FileLines(const FileLines&) = delete;
    FileLines& operator=(const FileLines&) = delete;

    bool next(std::string& line, std::size_t maxLength) override
    {
        return file_ && platform::readLine(file_, line, maxLength);
    }

private:
    std::FILE* file_;
};

}  // namespace

int readTwoLineFile(KepTable& table, std::string_view fileName, int displaySatelliteCaps)
{
    FileLines lines(fileName);
    return readTwoLineSets(table, lines, displaySatelliteCaps);
}

int readVerboseFile(KepTable& table, std::string_view fileName, int displaySatelliteCaps)
{
    FileLines lines(fileName);
    return readVerboseSets(table, lines, displaySatelliteCaps);
}

}  // namespace quorvel::orbit
