#pragma once
// A text file as the editor holds it: read whole, its encoding detected, decoded
// and cut into the editor's CR LF lines; and the editor's text written back in
// the document's encoding.
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Detection.h"
#include "Encoding.h"
#include "Files.h"
#include "Progress.h"
#include "TextSnapshot.h"
#include "TextStore.h"

namespace ardelka {

struct LoadedText {
    std::u16string text;                 // every line followed by CR LF, the mark character dropped
    const TEncoding* encoding = nullptr; // the detected encoding, one of the four shared ones
    bool hasBOM = false;                 // the file began with EF BB BF
    // Characters the editor cannot hold were left out: the rest of a line after a
    // NUL, the odd last byte of UTF-16.
    bool dropped = false;
    // Among them the rest of a line after a NUL.
    bool cutAtNul = false;
};

// Loads a whole file. Throws the errors of ReadWholeFile, and EEncodingError when
// strict UTF-8 decoding fails. `detected`, when given, receives the encoding and
// the mark as soon as the bytes are read, so that a caller whose decoding fails
// still learns what the file was taken for; it is left alone when the file
// cannot be read. progress, when given, hears the load in bytes of the file, twice
// over: the read in steps up to the size, then the decoding and the making of the
// editor's text up to twice the size. firstLines, when given, receives the text of the
// lines that end within the file's first kFirstLinesBytes, decoded (their breaks as the
// file has them), before the rest is decoded; it is not called where none ends there
// or they do not decode.
inline constexpr std::size_t kFirstLinesBytes = std::size_t{256} << 10;
LoadedText LoadTextFile(std::u16string_view fileName, DetectedEncoding* detected = nullptr,
                        const ProgressFn& progress = {}, const std::function<void(std::u16string&&)>& firstLines = {});

// A load of a file begun on a thread of its own as soon as it is made, and taken when
// the file is wanted: the file named on the command line is read while the window is
// still being built. The thread loads it as LoadTextFile does; the left-overs of saves
// of the file are looked for when it is taken, on the taker's thread, as they are found
// in the user's cache folder too: the environment that names it may still change while
// a program starts.
class TextFileLoad {
public:
    explicit TextFileLoad(std::u16string fileName);
    ~TextFileLoad(); // waits for the load
    TextFileLoad(const TextFileLoad&) = delete;
    TextFileLoad& operator=(const TextFileLoad&) = delete;

    const std::u16string& FileName() const { return fileName_; }

    struct Found {
        std::vector<SaveLeftover> leftovers;
        DetectedEncoding detected{nullptr, false}; // no encoding while the file could not be read
        LoadedText loaded;
        std::exception_ptr failure; // what the load threw (the encoding is found before a decoding fails)
    };
    // Waits for the load and gives what it found; called once. progress hears the load
    // as LoadTextFile tells it: at once how far it had come before the call, then the rest.
    // meanwhile, when given, is called on the taker's thread while the load goes on, with
    // the file's first lines (as LoadTextFile gives them) and a test that tells when the
    // load is done; not at all when the load is done before they are there.
    using Meanwhile = std::function<void(std::u16string_view firstLines, const std::function<bool()>& loaded)>;
    Found Take(const ProgressFn& progress = {}, const Meanwhile& meanwhile = {});

private:
    void Tell(std::uint64_t done, std::uint64_t total);

    const std::u16string fileName_;
    Found found_;
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    std::atomic<bool> loaded_{false}; // done_, for the taker's test
    std::u16string firstLines_;
    bool firstLinesThere_ = false;
    const ProgressFn* listener_ = nullptr; // while Take waits
    bool told_ = false;
    std::uint64_t toldDone_ = 0;
    std::uint64_t toldTotal_ = 0;
    std::thread thread_;
};

// True when writing the text in the document's encoding would replace characters:
// only ANSI (an unset encoding writes ANSI) lacks some.
bool SaveReplacesCharacters(const TEncoding* encoding, std::u16string_view text);
// The same for the editor's text, read in its pieces without a copy.
bool SaveReplacesCharacters(const TEncoding* encoding, const TextStore& text);

// Writes the text exactly as given as the file's whole new content (WriteWholeFile
// and its errors). An unset encoding writes ANSI. UTF-8 writes its mark only when
// hasBOM is true: Save keeps the file's own, Save As always writes it. The other
// encodings write their own mark, if they have one, whatever hasBOM says. progress,
// when given, hears the save in units of the text, twice over: the encoding up to
// the text's length, the write up to twice that, each in steps.
void SaveTextFile(std::u16string_view fileName, std::u16string_view text, const TEncoding* encoding, bool hasBOM,
                  const ProgressFn& progress = {});
// The same for a snapshot of the editor's text, encoded piece by piece: the text is
// not copied first, and edits made meanwhile do not reach what is written.
void SaveTextFile(std::u16string_view fileName, const TextSnapshot& text, const TEncoding* encoding, bool hasBOM,
                  const ProgressFn& progress = {});

} // namespace ardelka
