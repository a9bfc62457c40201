#pragma once
// A settings file in the Windows profile format: "[Section]" lines, "Key=Value" lines, CR LF.
// Section and key names compare without case. Each write replaces the file atomically, so the
// file is never left half written; reads of a missing file or key give the default.
#include <QString>
#include <QStringList>
#include <vector>

namespace platform {

class TIniFile {
public:
    // Immediate: each write replaces the file at once. Deferred: writes stay in memory until
    // UpdateFile, so a run of writes costs one replace and reaches the disk whole or not at all.
    enum Mode { Immediate, Deferred };
    explicit TIniFile(const QString& fileName, Mode mode = Immediate);

    const QString& FileName() const { return m_fileName; }

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // Decimal (or 0x / $ hex) integers; anything else gives the default.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    // True for any non-zero integer.
    bool ReadBool(const QString& section, const QString& key, bool def) const;

    // Each write goes to disk at once (unless deferred); a failure throws EFileError and leaves the
    // file as it was.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);
    // Deferred mode: writes the file once, with every value written so far; nothing when none was.
    void UpdateFile();

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;

    // Parses an integer the way settings are read; false when the text is not one.
    static bool parseInteger(const QString& text, int& value);

private:
    // The raw lines, kept so comments and foreign sections survive a rewrite.
    std::vector<QString> m_lines;
    QString m_fileName;
    bool m_deferred = false;
    bool m_pending = false;

    static qsizetype findSection(const std::vector<QString>& lines, const QString& section);
    static qsizetype findKey(const std::vector<QString>& lines, const QString& section, const QString& key);
    static void SetValue(std::vector<QString>& lines, const QString& section, const QString& key, const QString& value);
};

} // namespace platform
