#pragma once

// Names and writing of the report files.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace quelvo::reports {

// Keeps the letters and numbers (any script), spaces, underscores and hyphens of the text and
// trims spaces at both ends; `fallback` when nothing is left. The result can never hold a path
// separator, a dot, a drive colon or a control character.
QString safe_file_part(const QString& text, const QString& fallback);

// 20250307_140509
QString report_timestamp(const QDateTime& when);

// folder/<prefix><safe name>_<safe subject>_<timestamp>.pdf
QString report_file_path(const QString& folder, const QString& prefix, const QString& safe_name,
                         const QString& safe_subject, const QDateTime& when);

// Creates the folder (and its parents) when missing and replaces the file with the bytes in one
// step (an earlier file of the same name is overwritten), so a failed write leaves no partial
// file. False on any failure.
bool write_report_file(const QString& path, const QByteArray& bytes);

}  // namespace quelvo::reports
