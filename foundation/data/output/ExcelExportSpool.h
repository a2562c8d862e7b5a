#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace ExcelCells
{

// The rows of an export between its two passes: the first reads them from
// their source, judges every value and keeps it here; once every column's
// kind is known, the second writes each cell once from here. Kept in memory
// up to kInMemory bytes, in a temporary file beyond that (in the folder the
// workbook goes to, never the system's temporary folder, and every write to
// it checked), so a whole report never sits in memory. A spool that holds the first rows of an export in
// one pass keeps them in memory and tells when they reach kInMemory bytes.
class RowSpool
{
  public:
    // What a kept value is.
    enum Tag : std::uint8_t {
        kRowEnd,
        kBlank,
        kInteger,    // qint64
        kReal,       // double, decimals (-1: no number cell)
        kText,       // length, the UTF-8 bytes and a 0 byte
        kNumberText, // double, decimals, then as kText
    };

    // Held rows have their memory at once (only what they fill is used), so
    // that it is never copied while they grow.
    // folder: where the temporary file goes.
    explicit RowSpool(QByteArray folder, bool holdInMemory = false)
        : m_folder(std::move(folder)), m_hold(holdInMemory)
    {
        m_buffer.reserve(holdInMemory ? kInMemory + kChunk : kChunk);
    }
    ~RowSpool()
    {
        if (m_file)
            std::fclose(m_file);
    }
    RowSpool(const RowSpool&) = delete;
    RowSpool& operator=(const RowSpool&) = delete;

    // ---- the first pass
    void blank() { put(kBlank); }
    void rowEnd() { put(kRowEnd); }
    void integer(qint64 value)
    {
        put(kInteger);
        putRaw(value);
    }
    void real(double value, int decimals)
    {
        put(kReal);
        putRaw(value);
        put(std::uint8_t(std::int8_t(decimals)));
    }
    void text(std::string_view utf8)
    {
        put(kText);
        putBytes(utf8);
    }
    void numberText(std::string_view utf8, double value, int decimals)
    {
        put(kNumberText);
        putRaw(value);
        put(std::uint8_t(decimals));
        putBytes(utf8);
    }
    // Ends the first pass; false when the temporary file failed.
    bool startReading()
    {
        if (m_file) {
            if (!flush() || std::fflush(m_file) != 0 || std::fseek(m_file, 0, SEEK_SET) != 0)
                return false;
            m_buffer.clear();
        }
        m_at = 0;
        return !m_failed;
    }

    // ---- the second pass: the next value (false after the last)
    struct Value {
        Tag tag = kRowEnd;
        qint64 integer = 0;
        double number = 0;
        int decimals = -1;
        std::string_view text; // followed by a 0 byte
    };
    bool next(Value& v)
    {
        if (!ensure(1))
            return false;
        v.tag = Tag(m_buffer[m_at++]);
        switch (v.tag) {
        case kRowEnd:
        case kBlank:
            return true;
        case kInteger:
            return getRaw(v.integer);
        case kReal:
            return getRaw(v.number) && getDecimals(v.decimals);
        case kNumberText:
            if (!getRaw(v.number) || !getDecimals(v.decimals))
                return false;
            return getBytes(v.text);
        case kText:
            return getBytes(v.text);
        }
        return false;
    }
    bool failed() const { return m_failed; }
    // A spool that holds its rows in memory: whether they reach kInMemory.
    bool full() const { return m_buffer.size() >= kInMemory; }
    // Lets the memory go once the rows are read.
    void release()
    {
        std::string().swap(m_buffer);
        m_at = 0;
    }

  private:
    static constexpr size_t kChunk = size_t(1) << 20;
    static constexpr size_t kInMemory = size_t(4) << 20;

    void put(std::uint8_t byte)
    {
        m_buffer.push_back(char(byte));
        spill();
    }
    template <class T> void putRaw(const T& value)
    {
        char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        m_buffer.append(bytes, sizeof(T));
        spill();
    }
    void putBytes(std::string_view utf8)
    {
        putRaw(std::uint32_t(utf8.size()));
        m_buffer.append(utf8.data(), utf8.size());
        m_buffer.push_back('\0');
        spill();
    }
    // Past kInMemory the rows go to the temporary file, a chunk at a time.
    void spill()
    {
        if (m_hold || m_buffer.size() < (m_file ? kChunk : kInMemory))
            return;
        if (!m_file) {
            m_file = tempFile();
            if (!m_file) {
                m_failed = true;
                m_buffer.clear();
                return;
            }
        }
        flush();
    }
    // A file without a name in the folder, gone once closed.
    std::FILE* tempFile() const
    {
        // The folder is made when first needed: a short export makes none.
        QDir().mkpath(QFile::decodeName(m_folder));
        int fd = ::open(m_folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd < 0) {
            QByteArray name = m_folder + "/.rows-XXXXXX";
            fd = ::mkostemp(name.data(), O_CLOEXEC);
            if (fd >= 0)
                ::unlink(name.constData());
        }
        if (fd < 0)
            return nullptr;
        std::FILE* file = ::fdopen(fd, "w+b");
        if (!file)
            ::close(fd);
        return file;
    }
    bool flush()
    {
        if (!m_buffer.empty() && std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) != m_buffer.size())
            m_failed = true;
        m_buffer.clear();
        return !m_failed;
    }

    // Whether n more bytes are at hand, read from the file as needed.
    bool ensure(size_t n)
    {
        if (m_buffer.size() - m_at >= n)
            return true;
        if (!m_file)
            return false;
        m_buffer.erase(0, m_at);
        m_at = 0;
        while (m_buffer.size() < n) {
            const size_t had = m_buffer.size();
            m_buffer.resize(had + std::max(kChunk, n - had));
            const size_t read = std::fread(m_buffer.data() + had, 1, m_buffer.size() - had, m_file);
            m_buffer.resize(had + read);
            if (read == 0)
                return false;
        }
        return true;
    }
    template <class T> bool getRaw(T& value)
    {
        if (!ensure(sizeof(T)))
            return false;
        std::memcpy(&value, m_buffer.data() + m_at, sizeof(T));
        m_at += sizeof(T);
        return true;
    }
    bool getDecimals(int& decimals)
    {
        std::uint8_t byte = 0;
        if (!getRaw(byte))
            return false;
        decimals = std::int8_t(byte);
        return true;
    }
    bool getBytes(std::string_view& text)
    {
        std::uint32_t size = 0;
        if (!getRaw(size) || !ensure(size_t(size) + 1))
            return false;
        text = std::string_view(m_buffer.data() + m_at, size);
        m_at += size_t(size) + 1;
        return true;
    }

    QByteArray m_folder;
    std::string m_buffer;
    size_t m_at = 0; // reading: the next byte of m_buffer
    std::FILE* m_file = nullptr;
    bool m_failed = false;
    bool m_hold = false; // never to the temporary file
};

} // namespace ExcelCells
