#pragma once

// Names and writing of the report files.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace quelvo::reports {

// Keeps the letters and numbers (any script), spaces, underscores and hyphens of the text and
// trims spaces at both ends; `fallback` when nothing is left. The result can never hold a path
// separator, a dot, a drive colon or a control character.
QString safe_file_part(const QString& text, const QString& fallback);

// 20250307_140509
QString report_timestamp(const QDateTime& when);

// File-system limits of a report's name: 255 bytes per name on Linux and macOS, 255 UTF-16
// units on Windows, and 260 units for a whole Windows path (with its final null).
constexpr qsizetype MAX_NAME_BYTES = 255;
constexpr qsizetype MAX_NAME_UNITS = 255;
constexpr qsizetype MAX_WINDOWS_PATH_UNITS = 259;

// <prefix><safe name>_<safe subject><suffix>, the name and the subject shortened (at whole
// characters, the subject to at most half the room) until it fits in `max_utf8` bytes of UTF-8
// and `max_utf16` UTF-16 units. The prefix and suffix stay whole.
QString fit_report_name(const QString& prefix, const QString& safe_name,
                        const QString& safe_subject, const QString& suffix, qsizetype max_utf8,
                        qsizetype max_utf16);

// folder/<prefix><safe name>_<safe subject>_<timestamp>.pdf, shortened to fit the limits above
// (with room for the ".part" of the file being written).
QString report_file_path(const QString& folder, const QString& prefix, const QString& safe_name,
                         const QString& safe_subject, const QDateTime& when);

// Creates the folder (and its parents) when missing and replaces the file with the bytes in one
// step (an earlier file of the same name is overwritten), so a failed write leaves no partial
// file. False on any failure.
bool write_report_file(const QString& path, const QByteArray& bytes);

// The document made by `render` from the file-safe forms of the name and the subject.
using RenderReport =
    std::function<std::optional<QByteArray>(const QString& safe_name, const QString& safe_subject)>;

// Renders the report and writes it as report_file_path(folder, prefix, …, when) names it;
// its path, or nothing when rendering or writing fails. An empty safe form falls back to
// "Candidate" for the name, "Results" for the subject.
std::optional<QString> write_report(const QString& folder, const QString& prefix,
                                    const QString& name, const QString& subject,
                                    const QDateTime& when, const RenderReport& render);

// How old a report's "<name>.pdf.part" must be to count as left by a write that was killed:
// a report is written in well under a second, by this copy or another one.
constexpr qint64 STALE_PART_AGE_SECS = 10 * 60;

// Removes the "*.pdf.part" files in the folder that were last written more than
// STALE_PART_AGE_SECS before `now`; returns how many were removed.
int remove_stale_report_parts(const QString& folder, const QDateTime& now);

}  // namespace quelvo::reports
