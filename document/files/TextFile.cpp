#include "TextFile.h"

#include <algorithm>
#include <utility>

#include "Files.h"
#include "Lines.h"
#include "Simd.h"

namespace ardelka {

namespace {

struct SpecialBytes {
    // How many bytes are a CR or an LF: in every encoding the editor reads, at least as
    // many as the text will hold CR or LF units.
    std::size_t breaks = 0;
    // Whether a byte is 0: in UTF-8 and ANSI a NUL.
    bool zero = false;
};

SpecialBytes CountSpecialBytes(ByteView bytes)
{
    SpecialBytes found;
    std::size_t i = 0;
#ifdef ARDELKA_SSE2
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    __m128i zeros = _mm_setzero_si128();
    // Each byte lane counts its breaks (a match is -1) for up to 255 blocks, then the
    // lanes are summed: no count per block.
    while (bytes.size() - i >= 16) {
        __m128i counts = _mm_setzero_si128();
        for (int block = 0; block < 255 && bytes.size() - i >= 16; ++block, i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
            counts = _mm_sub_epi8(counts, _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
            zeros = _mm_or_si128(zeros, _mm_cmpeq_epi8(v, _mm_setzero_si128()));
        }
        const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        found.breaks += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
            static_cast<std::size_t>(_mm_extract_epi16(sums, 4)); // each sum at most 8 * 255
    }
    found.zero = _mm_movemask_epi8(zeros) != 0;
#endif
    for (; i < bytes.size(); ++i) {
        found.breaks += bytes[i] == '\r' || bytes[i] == '\n';
        found.zero = found.zero || bytes[i] == 0;
    }
    return found;
}

// The lines that end within the first kFirstLinesBytes, decoded; empty where none ends
// there or they do not decode. A break is an LF in any of the encodings read (no trail
// byte of a double-byte code page is one), found as a whole unit in UTF-16.
std::u16string FirstLines(ByteView bytes, const TEncoding* encoding)
{
    const ByteView head = bytes.first(std::min(bytes.size(), kFirstLinesBytes));
    const bool little = encoding == TEncoding::Unicode();
    const bool big = encoding == TEncoding::BigEndianUnicode();
    std::size_t end = 0; // past the last break
    for (std::size_t i = head.size(); i-- > 0 && end == 0;) {
        if (head[i] != '\n')
            continue;
        if (little && i % 2 == 0 && i + 1 < head.size() && head[i + 1] == 0)
            end = i + 2;
        else if (big && i % 2 == 1 && head[i - 1] == 0)
            end = i + 1;
        else if (!little && !big)
            end = i + 1;
    }
    if (end == 0)
        return {};
    try {
        return encoding->GetString(head.first(end));
    } catch (const EEncodingError&) {
        return {};
    }
}

} // namespace

LoadedText LoadTextFile(std::u16string_view fileName, DetectedEncoding* detected, const ProgressFn& progress,
                        const std::function<void(std::u16string&&)>& firstLines)
{
    LoadedText loaded;
    std::uint64_t size = 0;
    const auto tell = [&progress, &size](std::uint64_t done) {
        if (progress)
            progress(done, 2 * size);
    };
    {
        Bytes buffer = ReadWholeFile(
            fileName, !progress ? ProgressFn() : [&](std::uint64_t done, std::uint64_t total) {
                size = total;
                tell(done);
            });
        size = buffer.size(); // a file that reported no size and still had content
        const DetectedEncoding found = DetectEncoding(buffer);
        if (detected != nullptr)
            *detected = found;
        loaded.encoding = found.encoding;
        loaded.hasBOM = found.hasBOM;
        // UTF-16 decoding drops an odd last byte.
        loaded.dropped = (found.encoding == TEncoding::Unicode() || found.encoding == TEncoding::BigEndianUnicode()) &&
            buffer.size() % 2 != 0;
        const SpecialBytes special = CountSpecialBytes(buffer);
        // What the editor drops after a NUL goes before it is decoded: a file of NULs
        // makes no text to be dropped. (In UTF-16 every unit is cut when decoded.)
        if (special.zero && (found.encoding == TEncoding::UTF8() || found.encoding == TEncoding::ANSI()) &&
            !DropAfterNuls(buffer, found.encoding == TEncoding::UTF8()))
            throw EEncodingError(kNoMappingMessage);
        if (firstLines) {
            std::u16string lines = FirstLines(buffer, found.encoding);
            if (!lines.empty())
                firstLines(std::move(lines));
        }
        // Room for every break to become CR LF in place: the text is never held twice.
        loaded.text = found.encoding->GetString(buffer, special.breaks + 2);
        tell(size + size / 2);
        // The bytes go before the editor's text is built, so that a large file is
        // never held more than once besides its text.
    }
    MakeEditorText(loaded.text, &loaded.cutAtNul);
    // A text cut at NULs to much less than it was decoded into gives the rest back. Other
    // spare room is no memory: what UTF-8 decoding reserves past the text (as many units
    // as bytes) was never touched, and copying the text away from it costs fresh pages.
    if (loaded.cutAtNul && loaded.text.capacity() / 2 > loaded.text.size())
        loaded.text.shrink_to_fit();
    loaded.dropped = loaded.dropped || loaded.cutAtNul;
    tell(2 * size);
    return loaded;
}

TextFileLoad::TextFileLoad(std::u16string fileName) : fileName_(std::move(fileName))
{
    thread_ = std::thread([this] {
        Found found;
        try {
            found.loaded = LoadTextFile(
                fileName_, &found.detected, [this](std::uint64_t done, std::uint64_t total) { Tell(done, total); },
                [this](std::u16string&& lines) {
                    const std::lock_guard<std::mutex> lock(mutex_);
                    firstLines_ = std::move(lines);
                    firstLinesThere_ = true;
                    finished_.notify_all();
                });
        } catch (...) {
            found.failure = std::current_exception();
        }
        const std::lock_guard<std::mutex> lock(mutex_);
        found_.detected = found.detected;
        found_.loaded = std::move(found.loaded);
        found_.failure = found.failure;
        done_ = true;
        loaded_ = true;
        finished_.notify_all();
    });
}

TextFileLoad::~TextFileLoad() { thread_.join(); }

void TextFileLoad::Tell(std::uint64_t done, std::uint64_t total)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    told_ = true;
    toldDone_ = done;
    toldTotal_ = total;
    if (listener_ != nullptr && *listener_)
        (*listener_)(done, total);
}

TextFileLoad::Found TextFileLoad::Take(const ProgressFn& progress, const Meanwhile& meanwhile)
{
    std::vector<SaveLeftover> leftovers = FindSaveLeftovers(fileName_);
    std::unique_lock<std::mutex> lock(mutex_);
    found_.leftovers = std::move(leftovers);
    if (told_ && progress)
        progress(toldDone_, toldTotal_);
    listener_ = &progress;
    if (meanwhile) {
        finished_.wait(lock, [this] { return done_ || firstLinesThere_; });
        if (!done_) {
            const std::u16string lines = std::move(firstLines_);
            lock.unlock();
            try {
                meanwhile(lines, [this] { return loaded_.load(); });
            } catch (...) {
                // The load goes on, and must tell no one who has gone.
                lock.lock();
                listener_ = nullptr;
                throw;
            }
            lock.lock();
        }
    }
    finished_.wait(lock, [this] { return done_; });
    listener_ = nullptr;
    return std::move(found_);
}

namespace {

constexpr std::size_t kMostBytesPerUnit = 3;

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Calls f on the text, handed out by walk in pieces, in pieces that each hold whole
// surrogate pairs, so that each can be encoded alone: a high surrogate that ends a
// piece waits for the next one.
template <class Walk, class F>
void ForEachEncodablePiece(Walk&& walk, F&& f)
{
    char16_t held = 0;
    walk([&](std::u16string_view piece) {
        if (held != 0 && !piece.empty()) {
            const char16_t pair[2] = {held, piece.front()};
            const bool paired = IsLowSurrogate(piece.front());
            f(std::u16string_view(pair, paired ? 2 : 1));
            if (paired)
                piece.remove_prefix(1);
            held = 0;
        }
        if (!piece.empty() && IsHighSurrogate(piece.back())) {
            held = piece.back();
            piece.remove_suffix(1);
        }
        if (!piece.empty())
            f(piece);
    });
    if (held != 0)
        f(std::u16string_view(&held, 1));
}

template <class Walk>
bool ReplacesCharacters(const TEncoding* encoding, Walk&& walk)
{
    if (encoding != nullptr && encoding != TEncoding::ANSI())
        return false;
    bool replaces = false;
    ForEachEncodablePiece(walk, [&](std::u16string_view piece) { replaces = replaces || !AnsiCanEncode(piece); });
    return replaces;
}

template <class Walk>
void Save(std::u16string_view fileName, Walk&& walk, std::uint64_t units, const TEncoding* encoding, bool hasBOM,
          const ProgressFn& progress)
{
    const auto tell = [&progress, units](std::uint64_t done) {
        if (progress)
            progress(done, 2 * units);
    };
    if (encoding == nullptr)
        encoding = TEncoding::ANSI();
    // A UTF-8 file without the mark keeps going without it; this encoding lives for this one write.
    const TUTF8Encoding withoutMark(false);
    if (encoding == TEncoding::UTF8() && !hasBOM)
        encoding = &withoutMark;
    tell(0);
    // Room for the most any encoding makes of a unit (three bytes of UTF-8): address
    // space only, so that the bytes never move while the pages they do not fill stay untouched.
    Bytes bytes;
    bytes.reserve(static_cast<std::size_t>(units) * kMostBytesPerUnit);
    std::uint64_t encoded = 0;
    // Pieces cut into steps, so that the encoding of a text loaded whole tells how far it has come.
    const auto inSteps = [&walk](auto&& f) {
        walk([&f](std::u16string_view piece) {
            while (piece.size() > kProgressStep) {
                f(piece.substr(0, kProgressStep));
                piece.remove_prefix(kProgressStep);
            }
            if (!piece.empty())
                f(piece);
        });
    };
    ForEachEncodablePiece(inSteps, [&](std::u16string_view piece) {
        const Bytes more = encoding->GetBytes(piece);
        bytes.insert(bytes.end(), more.begin(), more.end());
        encoded += piece.size();
        tell(encoded);
    });
    tell(units);
    const ProgressFn written = !progress ? ProgressFn() : [&](std::uint64_t done, std::uint64_t total) {
        tell(units + (total == 0 ? units : units * done / total));
    };
    WriteWholeFile(fileName, encoding->GetPreamble(), bytes, written);
    tell(2 * units);
}

auto Whole(std::u16string_view text)
{
    return [text](auto&& f) { f(text); };
}

auto PiecesOf(const TextStore& text)
{
    return [&text](auto&& f) { text.ForEachPiece(0, text.Length(), f); };
}

auto PiecesOf(const TextSnapshot& text)
{
    return [&text](auto&& f) { text.ForEachPiece(f); };
}

} // namespace

bool SaveReplacesCharacters(const TEncoding* encoding, std::u16string_view text)
{
    return ReplacesCharacters(encoding, Whole(text));
}

bool SaveReplacesCharacters(const TEncoding* encoding, const TextStore& text)
{
    return ReplacesCharacters(encoding, PiecesOf(text));
}

void SaveTextFile(std::u16string_view fileName, std::u16string_view text, const TEncoding* encoding, bool hasBOM,
                  const ProgressFn& progress)
{
    Save(fileName, Whole(text), text.size(), encoding, hasBOM, progress);
}

void SaveTextFile(std::u16string_view fileName, const TextSnapshot& text, const TEncoding* encoding, bool hasBOM,
                  const ProgressFn& progress)
{
    Save(fileName, PiecesOf(text), static_cast<std::uint64_t>(text.Length()), encoding, hasBOM, progress);
}

} // namespace ardelka
