// Whole-window figures in the real main window, offscreen, Release build.
//
//   bench_window startup            construction to the first shown window
//   bench_window write MB KIND FILE writes the text an open of that KIND reads into FILE,
//                                   for timing whole programs on it (bench/idle.sh)
//   bench_window open MB [KIND]     open a generated MB-megabyte UTF-8 file through the
//                                   open command until the status bar is refreshed, then
//                                   resize the window; KIND: the usual Czech and English
//                                   text, "emoji" (the same with an emoji at each line's
//                                   start), "nfd" (the same, its accents decomposed as files
//                                   from macOS have them), "scripts" (lines of Chinese and
//                                   of Arabic, half each), "asia" (lines of Japanese, Korean,
//                                   Thai and Hindi, a quarter each) or "para" (the usual text
//                                   in lines of 200 to 1200 characters, a paragraph a line)
//   bench_window paste MB [lf]      a paste of MB megabytes of the usual text into the
//                                   empty window, until it is painted; lf: its breaks LF
//                                   alone, as other programs offer text
//   bench_window reference MB       the same text through a plain QPlainTextEdit::setPlainText
//                                   (what the editor was built on before it had its own view)
//   bench_window save MB            Save of that document
//   bench_window keys MB [KIND]     status refresh after a key release and one typed
//                                   character at the end of the document, wrap on and off,
//                                   in the text of an open of that KIND
//   bench_window rows MB [KIND]     how many lines of an open's text of that KIND the row
//                                   predictor tells without a layout, at the window's font and
//                                   width and at the narrower width of open's resizes, and how
//                                   long it takes; the rest are laid out (a decision within
//                                   1/64 pixel of the edge, a word wider than the row, a number
//                                   opening a run of Chinese, what only a layout can place)
//   bench_window rows 0 FILE        the same for the lines of a UTF-8 file with CR LF
//   bench_window find MB            Find Next from the start to a word near the end, and
//                                   up from the end to one near the start, either case setting
//   bench_window replaceall MB      Replace All of a word that occurs 100,000 times
//   bench_window text MB            the editor control (TMemo) alone, wrap on: the file
//   bench_window line MB            read, decoded and taken over, the caret's row asked as the
//   bench_window empty M            status bar asks it, and the first frame painted; then typed
//                                   characters at the end; text is the corpus of open, line the
//                                   same words without a line break, empty M million empty lines
//   bench_window line MB off        the same with word wrap off; also End and Home in the line
//                                   (also as "view text MB" and so on)
//
// Each run prints its figures and the process's peak memory; run one mode per process
// so that the peak belongs to that mode alone.
#include <sys/resource.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Application.h"
#include "Encoding.h"
#include "Files.h"
#include "Memo.h"
#include "MemoSearch.h"
#include "RowPredictor.h"
#include "ScriptedDialogs.h"
#include "TextFile.h"
#include "Unicode.h"
#include "uMain.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Czech and English words in lines of 40 to 100 characters (or as given), CR LF, fixed seed.
std::string Corpus(std::size_t bytes, std::size_t shortest = 40, std::size_t longest = 100)
{
    static const char* const words[] = {
        "the",    "editor",    "opens",  "file",    "quickly",  "and",    "never",  "loses",    "text",    "window",
        "příliš", "žluťoučký", "kůň",    "úpěl",    "ďábelské", "ódy",    "čaj",    "řeka",     "šťáva",   "dobrý",
        "den",    "soubor",    "uložit", "otevřít", "line",     "column", "status", "encoding", "Ardelka", "42"};
    std::mt19937 random(20261215);
    std::uniform_int_distribution<std::size_t> word(0, std::size(words) - 1);
    std::uniform_int_distribution<std::size_t> width(shortest, longest);
    std::string out;
    out.reserve(bytes + 128);
    while (out.size() < bytes) {
        const std::size_t lineEnd = out.size() + width(random);
        while (out.size() < lineEnd) {
            out += words[word(random)];
            out += ' ';
        }
        out += "\r\n";
    }
    return out;
}

long PeakMemoryMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

std::vector<double> samples;

void Report(const char* what)
{
    std::sort(samples.begin(), samples.end());
    if (!samples.empty())
        std::printf("%-44s median %8.3f ms  min %8.3f  max %8.3f  (n=%zu)\n", what, samples[samples.size() / 2],
                    samples.front(), samples.back(), samples.size());
    samples.clear();
}

struct Window {
    TScriptedDialogs* dialogs;
    std::unique_ptr<TfrmMain> form;

    Window()
    {
        dialogs = &TScriptedDialogs::Install();
        form = std::make_unique<TfrmMain>(std::vector<QString>{});
        form->ShowForm();
        (void)QTest::qWaitForWindowExposed(form.get());
        form->Memo1->setFocus();
    }
    ~Window() { form->Memo1->SetModified(false); }

    void Open(const QString& path)
    {
        dialogs->ScriptOpenFile(path);
        form->FileOpen1->Execute();
    }
};

QString WriteCorpus(const QTemporaryDir& dir, int megabytes)
{
    const QString path = dir.filePath(QStringLiteral("corpus.txt"));
    const std::string text = Corpus(static_cast<std::size_t>(megabytes) << 20);
    std::ofstream(path.toStdString(), std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    return path;
}

int Startup()
{
    const auto start = Clock::now();
    Window window;
    QApplication::processEvents();
    std::printf("start-up to the first shown window: %.1f ms\n", Ms(Clock::now() - start));
    return 0;
}

// The text with mark put in at the starts of the lines the filter picks.
std::string Marked(const std::string& text, const std::string& mark,
                   const std::function<bool(std::size_t line, std::size_t lines)>& marked)
{
    const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    std::string out;
    out.reserve(text.size() + lines * mark.size());
    std::size_t line = 0;
    for (std::size_t begin = 0; begin < text.size();) {
        const std::size_t end = text.find('\n', begin) + 1;
        if (marked(line++, lines))
            out += mark;
        out.append(text, begin, end - begin);
        begin = end;
    }
    return out;
}

// Lines of Chinese (no blanks between words) and of Arabic, half each, CR LF, fixed seed.
std::string Scripts(std::size_t bytes)
{
    static const char* const chinese[] = {"编辑器", "文件", "打开", "保存", "文本", "窗口", "快速", "从不",
                                          "丢失",   "行",   "列",   "状态", "编码", "，",   "。"};
    static const char* const arabic[] = {"محرر", "ملف",   "يفتح", "بسرعة",  "ولا",     "يفقد",
                                         "النص", "نافذة", "سطر",  "عمود", "الحالة", "الترميز"};
    std::mt19937 random(20261215);
    std::uniform_int_distribution<std::size_t> width(60, 200);
    std::string out;
    out.reserve(bytes + 256);
    for (bool han = true; out.size() < bytes; han = !han) {
        const std::size_t lineEnd = out.size() + width(random);
        while (out.size() < lineEnd) {
            if (han) {
                out += chinese[random() % std::size(chinese)];
            } else {
                out += arabic[random() % std::size(arabic)];
                out += ' ';
            }
        }
        out += "\r\n";
    }
    return out;
}

// Lines of Japanese (kanji with kana, no blanks between words), Korean (Hangul words
// between blanks), Thai (no blanks between words, a blank between phrases) and Hindi
// (Devanagari with its vowel signs, words between blanks), a quarter each, CR LF, fixed seed.
std::string Asia(std::size_t bytes)
{
    static const char* const japanese[] = {"編集器", "は", "ファイル", "を", "すぐに", "開き", "文字", "が",
                                           "消える", "こと", "は", "ありません", "窓", "の", "行", "と",
                                           "列", "状態", "符号化", "保存", "します", "、", "。"};
    static const char* const korean[] = {"편집기는", "파일을", "빠르게", "엽니다", "그리고", "글자를", "절대",
                                         "잃지",     "않습니다", "창",   "줄",     "열",     "상태",  "인코딩을",
                                         "저장합니다", "새",   "문서"};
    static const char* const thai[] = {"โปรแกรม", "แก้ไข", "ไฟล์", "เปิด", "อย่างรวดเร็ว", "และ", "ไม่", "เคย",
                                       "ทำ",      "ข้อความ", "หาย", "หน้าต่าง", "บรรทัด", "สถานะ", "บันทึก", "การ",
                                       "เข้ารหัส", "ใหม่"};
    static const char* const hindi[] = {"संपादक", "फ़ाइल", "को", "जल्दी", "खोलता", "है", "और", "कभी",
                                        "पाठ",    "नहीं",  "खोता", "खिड़की", "पंक्ति", "स्तंभ", "स्थिति", "एन्कोडिंग",
                                        "सहेजें", "नया"};
    std::mt19937 random(20261217);
    std::uniform_int_distribution<std::size_t> width(60, 200);
    std::string out;
    out.reserve(bytes + 256);
    for (std::size_t line = 0; out.size() < bytes; ++line) {
        const std::size_t lineEnd = out.size() + width(random);
        while (out.size() < lineEnd) {
            switch (line % 4) {
            case 0:
                out += japanese[random() % std::size(japanese)];
                break;
            case 1:
                out += korean[random() % std::size(korean)];
                out += ' ';
                break;
            case 2:
                out += thai[random() % std::size(thai)];
                if (random() % 5 == 0)
                    out += ' ';
                break;
            default:
                out += hindi[random() % std::size(hindi)];
                if (random() % 6 == 0)
                    out += "।"; // the full stop, written straight after its word
                out += ' ';
                break;
            }
        }
        out += "\r\n";
    }
    return out;
}

// The text a kind of open reads (see the top of this file).
std::string OpenText(const std::string& kind, int megabytes)
{
    const std::size_t bytes = static_cast<std::size_t>(megabytes) << 20;
    if (kind == "emoji")
        return Marked(Corpus(bytes), "\U0001F600 ", [](std::size_t, std::size_t) { return true; });
    if (kind == "nfd") {
        // Line by line: Qt decomposes a string in place, moving its rest for every accent.
        const std::string text = Corpus(bytes);
        std::string out;
        out.reserve(text.size() * 5 / 4);
        for (std::size_t begin = 0; begin < text.size();) {
            const std::size_t end = text.find('\n', begin) + 1;
            out += QString::fromUtf8(text.data() + begin, static_cast<qsizetype>(end - begin))
                       .normalized(QString::NormalizationForm_D)
                       .toStdString();
            begin = end;
        }
        return out;
    }
    if (kind == "scripts")
        return Scripts(bytes);
    if (kind == "asia")
        return Asia(bytes);
    if (kind == "para")
        return Corpus(bytes, 200, 1200);
    return Corpus(bytes);
}

int Open(int megabytes, const std::string& kind)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("open.txt"));
    const std::string text = OpenText(kind, megabytes);
    std::ofstream(path.toStdString(), std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    Window window;
    const auto start = Clock::now();
    window.Open(path);
    const double ms = Ms(Clock::now() - start);
    std::printf("open %d MB%s%s: %.1f ms, status \"%s\", peak memory %ld MB\n", megabytes, kind.empty() ? "" : " ",
                kind.c_str(), ms, window.form->StatusBar1->SimpleText().toUtf8().constData(), PeakMemoryMB());
    // Narrower and back: each a new width for every row. The frame comes first; the
    // status, as the next key release asks for it, once every row is counted.
    const QSize size = window.form->size();
    std::vector<double> settled;
    for (int i = 0; i < 6; ++i) {
        const auto resized = Clock::now();
        window.form->resize(size.width() - (i % 2 == 0 ? 97 : 0), size.height());
        QApplication::processEvents();
        samples.push_back(Ms(Clock::now() - resized));
        (void)window.form->Memo1->CaretPos();
        settled.push_back(Ms(Clock::now() - resized));
    }
    Report("resize, first frame");
    samples = std::move(settled);
    Report("resize, every row and the status");
    return 0;
}

int Rows(int megabytes, const std::string& kind)
{
    std::string bytes;
    if (megabytes > 0) {
        bytes = OpenText(kind, megabytes);
    } else { // a file of UTF-8 lines with CR LF
        std::ifstream in(kind, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    std::vector<QStringView> lines;
    for (qsizetype begin = 0; begin < text.size();) {
        const qsizetype end = text.indexOf(u'\n', begin);
        lines.push_back(QStringView(text).mid(begin, end - begin - 1)); // less its CR LF
        begin = end + 1;
    }
    Window window;
    TMemo* memo = window.form->Memo1;
    const qreal width = memo->viewport()->width() - 2 * TMemoView::kMargin;
    TRowPredictor predictor;
    predictor.Measure(memo->font(), false);
    for (const qreal available : {width, width - 97}) {
        std::size_t told = 0;
        const auto start = Clock::now();
        for (const QStringView line : lines)
            told += predictor.Rows(line, available) >= 0;
        std::printf("rows %d MB%s%s at %.1f px: %zu of %zu lines told without a layout (%.1f %%), %.1f ms\n",
                    megabytes, kind.empty() ? "" : " ", kind.c_str(), available, told, lines.size(),
                    100.0 * static_cast<double>(told) / static_cast<double>(lines.size()), Ms(Clock::now() - start));
    }
    return 0;
}

int Paste(int megabytes, const std::string& breaks)
{
    std::string text = Corpus(static_cast<std::size_t>(megabytes) << 20);
    if (breaks == "lf") // as other programs offer text: the editor makes each LF a CR LF
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    QApplication::clipboard()->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    Window window;
    const auto start = Clock::now();
    window.form->Memo1->PasteFromClipboard();
    QApplication::processEvents();
    // The status bar follows the next key or mouse release, not the paste.
    std::printf("paste %d MB: %.1f ms, peak memory %ld MB\n", megabytes, Ms(Clock::now() - start), PeakMemoryMB());
    return 0;
}

int Reference(int megabytes)
{
    const std::string bytes = Corpus(static_cast<std::size_t>(megabytes) << 20);
    const QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QPlainTextEdit edit;
    edit.resize(706, 380);
    edit.show();
    (void)QTest::qWaitForWindowExposed(&edit);
    const auto start = Clock::now();
    edit.setPlainText(text);
    QApplication::processEvents();
    std::printf("reference setPlainText %d MB: %.1f ms, peak memory %ld MB\n", megabytes, Ms(Clock::now() - start),
                PeakMemoryMB());
    return 0;
}

int Save(int megabytes)
{
    QTemporaryDir dir;
    const QString path = WriteCorpus(dir, megabytes);
    Window window;
    window.Open(path);
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        window.form->FileSave->Execute();
        samples.push_back(Ms(Clock::now() - start));
    }
    Report("save");
    // Where the time of a save goes.
    TMemo* memo = window.form->Memo1;
    std::u16string text;
    ardelka::Bytes bytes;
    for (int i = 0; i < 5; ++i) {
        auto start = Clock::now();
        text = memo->Text();
        samples.push_back(Ms(Clock::now() - start));
    }
    Report("  the editor's text");
    for (int i = 0; i < 5; ++i) {
        auto start = Clock::now();
        bytes = ardelka::TEncoding::UTF8()->GetBytes(text);
        samples.push_back(Ms(Clock::now() - start));
    }
    Report("  UTF-8 encoding");
    for (int i = 0; i < 5; ++i) {
        auto start = Clock::now();
        ardelka::WriteWholeFile(ardelka::FromUtf8(path.toStdString()), {}, bytes);
        samples.push_back(Ms(Clock::now() - start));
    }
    Report("  writing the file");
    return 0;
}

int Keys(int megabytes, const std::string& kind)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keys.txt"));
    const std::string text = OpenText(kind, megabytes);
    std::ofstream(path.toStdString(), std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    Window window;
    window.Open(path);
    TMemo* memo = window.form->Memo1;
    for (bool wrap : {true, false}) {
        if (memo->WordWrap() != wrap)
            window.form->WordWrap->Execute();
        memo->SetSel(memo->TextLength() - 50, 0);
        QTest::keyRelease(memo, Qt::Key_Shift); // the first full layout after the switch
        QApplication::processEvents();          // the view scrolls to the caret and paints
        for (int i = 0; i < 500; ++i) {
            const auto start = Clock::now();
            QTest::keyRelease(memo, Qt::Key_Shift);
            samples.push_back(Ms(Clock::now() - start));
        }
        Report(wrap ? "status refresh after a key release, wrap on" : "status refresh after a key release, wrap off");
        for (int i = 0; i < 200; ++i) {
            const auto start = Clock::now();
            QTest::keyClick(memo, Qt::Key_A);
            QApplication::processEvents(); // and the editor repaints
            samples.push_back(Ms(Clock::now() - start));
            if (samples.back() > 20)
                std::printf("slow char %d: %.1f ms\n", i, samples.back()); // a stall the user would feel
        }
        Report(wrap ? "typed character until caption, status and paint, wrap on"
                    : "typed character until caption, status and paint, wrap off");
    }
    std::printf("peak memory %ld MB\n", PeakMemoryMB());
    return 0;
}

// Writes the corpus with a text put in at the starts of the lines the filter picks.
QString WriteMarkedCorpus(const QTemporaryDir& dir, int megabytes, const std::string& mark,
                          const std::function<bool(std::size_t line, std::size_t lines)>& marked)
{
    const std::string out = Marked(Corpus(static_cast<std::size_t>(megabytes) << 20), mark, marked);
    const QString path = dir.filePath(QStringLiteral("marked.txt"));
    std::ofstream(path.toStdString(), std::ios::binary).write(out.data(), static_cast<std::streamsize>(out.size()));
    return path;
}

int Find(int megabytes)
{
    QTemporaryDir dir;
    // A word that stands once, 1 % of the lines before the end; found down from the
    // start, and up from the end it is found first too; so the search up looks for
    // another word, 1 % of the lines after the start.
    const QString path = WriteMarkedCorpus(dir, megabytes, "", [](std::size_t, std::size_t) { return false; });
    {
        std::string text = Corpus(static_cast<std::size_t>(megabytes) << 20);
        const std::size_t nearStart = text.find('\n', text.size() / 100) + 1;
        const std::size_t nearEnd = text.find('\n', text.size() - text.size() / 100) + 1;
        text.insert(nearEnd, "zzdown ");
        text.insert(nearStart, "zzup ");
        std::ofstream(path.toStdString(), std::ios::binary)
            .write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    Window window;
    window.Open(path);
    TMemo* memo = window.form->Memo1;
    TSearchFind* find = window.form->SearchFind1;
    find->SearchTarget = memo;
    QApplication::processEvents();
    std::printf("%d MB, %lld UTF-16 units\n", megabytes, memo->TextLength());
    for (const bool matchCase : {false, true}) {
        find->Dialog.MatchCase = matchCase;
        for (const bool down : {true, false}) {
            const QString word = down ? QStringLiteral("zzdown") : QStringLiteral("zzup");
            find->Dialog.FindText = matchCase ? word : word.toUpper();
            find->Dialog.Down = down;
            long long at = -1;
            for (int i = 0; i < 9; ++i) {
                memo->SetSel(down ? 0 : memo->TextLength(), 0);
                const auto start = Clock::now();
                find->FindNext(window.form.get());
                samples.push_back(Ms(Clock::now() - start));
                at = memo->SelStart();
            }
            const std::string what = std::string("Find Next ") + (down ? "down from the start" : "up from the end") +
                (matchCase ? ", match case" : ", ignoring case");
            Report(what.c_str());
            std::printf("  found at %lld (%.1f %% of the text)\n", at, 100.0 * double(at) / double(memo->TextLength()));
        }
    }
    // Where the time goes: the search step alone, and reading the editor's text.
    TSearchSettings settings;
    settings.Options.matchCase = false;
    for (int i = 0; i < 9; ++i) {
        memo->SetSel(0, 0);
        const std::u16string text = memo->Text();
        const auto start = Clock::now();
        (void)ardelka::SearchStep(text, 0, 0, u"ZZDOWN", settings.Options);
        samples.push_back(Ms(Clock::now() - start));
    }
    Report("  the search step alone on a copy of the text");
    for (int i = 0; i < 9; ++i) {
        std::u16string buffer;
        const auto start = Clock::now();
        for (long long from = 0, length = memo->TextLength(); from < length;) {
            long long first = 0;
            const std::u16string_view units = memo->ReadText(from, 1 << 16, first, buffer);
            from = first + static_cast<long long>(units.size());
        }
        samples.push_back(Ms(Clock::now() - start));
    }
    Report("  reading the editor's text window by window");
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        const std::u16string whole = memo->Text();
        samples.push_back(Ms(Clock::now() - start));
    }
    Report("  for comparison: one copy of the whole text");
    std::printf("peak memory %ld MB\n", PeakMemoryMB());
    return 0;
}

int ReplaceAllBench(int megabytes)
{
    QTemporaryDir dir;
    constexpr std::size_t kOccurrences = 100000;
    const QString path =
        WriteMarkedCorpus(dir, megabytes, "needle ", [](std::size_t line, std::size_t) { return line < kOccurrences; });
    Window window;
    TMemo* memo = window.form->Memo1;
    TSearchReplace* replace = window.form->SearchReplace1;
    replace->SearchTarget = memo;
    replace->Dialog.FindText = QStringLiteral("needle");
    replace->Dialog.ReplaceText = QStringLiteral("pin");
    replace->Dialog.WholeWord = true;
    for (int i = 0; i < 3; ++i) {
        window.Open(path);
        memo->SetSel(0, 0);
        QApplication::processEvents();
        const auto start = Clock::now();
        replace->Dialog.OnReplaceAll();
        samples.push_back(Ms(Clock::now() - start));
        const std::u16string text = memo->Text();
        std::size_t pins = 0;
        for (std::size_t at = text.find(u"pin "); at != std::u16string::npos; at = text.find(u"pin ", at + 1))
            ++pins;
        if (pins != kOccurrences) {
            std::printf("wrong result: %zu replacements\n", pins);
            return 1;
        }
    }
    std::printf("%d MB, %zu occurrences\n", megabytes, kOccurrences);
    Report("Replace All");
    // Where its time goes: computing the edit, and applying it to the editor.
    window.Open(path);
    memo->SetSel(0, 0);
    TSearchSettings settings;
    settings.FindText = QStringLiteral("needle");
    settings.ReplaceText = QStringLiteral("pin");
    settings.Options.wholeWord = true;
    const std::u16string text = memo->Text();
    for (int i = 0; i < 3; ++i) {
        ardelka::StringSearchText whole(text);
        const auto start = Clock::now();
        const auto edit = ardelka::ReplaceAll(whole, 0, 0, u"needle", u"pin", settings.Options);
        samples.push_back(Ms(Clock::now() - start));
        (void)edit;
    }
    Report("  computing the edit on a copy of the text");
    std::printf("peak memory %ld MB\n", PeakMemoryMB());
    return 0;
}

// What the view is given: the corpus, its words in one line, or empty lines.
std::string ViewInput(const std::string& kind, int amount)
{
    if (kind == "empty")
        return std::string(static_cast<std::size_t>(amount) * 1000000 * 2, '\n');
    std::string text = Corpus(static_cast<std::size_t>(amount) << 20);
    if (kind == "line")
        std::replace_if(
            text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return text;
}

int View(const std::string& kind, int amount, bool wrap)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("view.txt"));
    {
        std::string input = ViewInput(kind, amount);
        if (kind == "empty") // CR LF pairs
            for (std::size_t i = 0; i < input.size(); i += 2)
                input[i] = '\r';
        std::ofstream(path.toStdString(), std::ios::binary)
            .write(input.data(), static_cast<std::streamsize>(input.size()));
    }
    TMemo view;
    view.resize(706, 380);
    view.SetFont({QFont(QStringLiteral("DejaVu Sans Mono"), 10), Qt::black});
    view.SetWordWrap(wrap);
    view.show();
    (void)QTest::qWaitForWindowExposed(&view);
    view.setFocus();
    QApplication::processEvents();

    const auto start = Clock::now();
    Clock::time_point decoded;
    Clock::time_point filled;
    {
        // As the program loads: read, decoded and made the editor's text in place.
        ardelka::LoadedText loaded = ardelka::LoadTextFile(ardelka::FromUtf8(path.toStdString()));
        decoded = Clock::now();
        view.SetLinesText(std::move(loaded.text));
        filled = Clock::now();
    }
    const TCaretPos caret = view.CaretPos();
    view.viewport()->repaint();
    const auto painted = Clock::now();
    std::printf("view %s %d wrap %s: %.1f ms to the first frame (read and decode %.1f, fill with rows %.1f, status and "
                "paint %.1f), %lld lines, caret row %lld col %lld, peak memory %ld MB\n",
                kind.c_str(), amount, wrap ? "on" : "off", Ms(painted - start), Ms(decoded - start),
                Ms(filled - decoded), Ms(painted - filled), static_cast<long long>(view.Store().LineCount()), caret.Y,
                caret.X, PeakMemoryMB());

    const int keys = kind == "line" ? 5 : 100;
    for (const bool middle : {false, true}) {
        view.SetSel(middle ? view.TextLength() / 2 : view.TextLength(), 0);
        for (int i = 0; i < keys; ++i) {
            const auto typed = Clock::now();
            QTest::keyClick(&view, Qt::Key_A);
            (void)view.CaretPos();
            view.viewport()->repaint();
            samples.push_back(Ms(Clock::now() - typed));
        }
        Report(middle ? "  typed character in the middle, status and paint"
                      : "  typed character at the end, status and paint");
    }
    // Home and End on the caret's row, each with the status asked and a frame painted.
    for (int i = 0; i < 5; ++i) {
        for (const Qt::Key key : {Qt::Key_Home, Qt::Key_End}) {
            const auto pressed = Clock::now();
            QTest::keyClick(&view, key);
            (void)view.CaretPos();
            view.viewport()->repaint();
            samples.push_back(Ms(Clock::now() - pressed));
        }
    }
    Report("  Home or End, status and paint");
    // Ctrl+End and Ctrl+Home: the far end of the document, status and frame.
    for (int i = 0; i < 5; ++i) {
        for (const Qt::Key key : {Qt::Key_End, Qt::Key_Home}) {
            const auto pressed = Clock::now();
            QTest::keyClick(&view, key, Qt::ControlModifier);
            (void)view.CaretPos();
            view.viewport()->repaint();
            samples.push_back(Ms(Clock::now() - pressed));
        }
    }
    Report("  Ctrl+End or Ctrl+Home, status and paint");
    // A resize: every line's rows counted again at the new width before the status is right.
    for (int i = 0; i < 3; ++i) {
        for (const int width : {806, 706}) {
            const auto resized = Clock::now();
            view.resize(width, 380);
            QApplication::processEvents();
            (void)view.CaretPos();
            view.viewport()->repaint();
            samples.push_back(Ms(Clock::now() - resized));
        }
    }
    Report("  resize, status and paint");
    std::printf("  peak memory %ld MB\n", PeakMemoryMB());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string mode = argc > 1 ? argv[1] : "startup";
    const int megabytes = argc > 2 ? std::atoi(argv[2]) : 50;
    int qtArgc = 1;
    TApplication app(qtArgc, argv);
    if (mode == "startup")
        return Startup();
    if (mode == "write" && argc > 4) {
        const std::string text = OpenText(argv[3], megabytes);
        std::ofstream out(argv[4], std::ios::binary);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        return out ? 0 : 1;
    }
    if (mode == "open")
        return Open(megabytes, argc > 3 ? argv[3] : "");
    if (mode == "rows")
        return Rows(megabytes, argc > 3 ? argv[3] : "");
    if (mode == "paste")
        return Paste(megabytes, argc > 3 ? argv[3] : "");
    if (mode == "reference")
        return Reference(megabytes);
    if (mode == "save")
        return Save(megabytes);
    if (mode == "keys")
        return Keys(megabytes, argc > 3 ? argv[3] : "");
    if (mode == "find")
        return Find(megabytes);
    if (mode == "replaceall")
        return ReplaceAllBench(megabytes);
    if (mode == "text" || mode == "line" || mode == "empty")
        return View(mode, megabytes, !(argc > 3 && std::string(argv[3]) == "off"));
    if (mode == "view" && argc > 2) // the same, as these were named while the view was built beside the editor
        return View(argv[2], argc > 3 ? std::atoi(argv[3]) : 50, !(argc > 4 && std::string(argv[4]) == "off"));
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
}
