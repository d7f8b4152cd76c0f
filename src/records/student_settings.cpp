/*
 * Reads, writes and removes one named text value per student. Reading runs directly on the open
 * connection, while the two changes each run a single statement inside ProgressDb::transaction and
 * return its result. Names and values are bound rather than pasted into the SQL, so quotes in them
 * need no escaping.
 */
#include "records/student_settings.h"

#include <QSqlQuery>
#include <QVariant>

namespace quelvo {

std::optional<QString> student_setting(ProgressDb& db, const QString& student,
                                       const QString& name) {
    if (!db.is_open())
        return std::nullopt;
    QSqlQuery query(db.database());
    query.setForwardOnly(true);
    if (!query.prepare(
            QStringLiteral("SELECT value FROM student_setting WHERE student = ? AND name = ?")))
        return std::nullopt;
    query.addBindValue(student);
    query.addBindValue(name);
    if (!query.exec())
        return std::nullopt;
    // A setting stored as empty text therefore reads the same as one that has no row.
    return query.next() ? query.value(0).toString() : QString();
}

bool set_student_setting(ProgressDb& db, const QString& student, const QString& name,
                         const QString& value) {
    return db.transaction([&](QSqlDatabase& connection) {
        QSqlQuery query(connection);
        // OR REPLACE overwrites by way of a unique key on the table; without a conflict on such a
        // key the statement adds a row.
        query.prepare(
            QStringLiteral("INSERT OR REPLACE INTO student_setting (student, name, value)"
                           " VALUES (?, ?, ?)"));
        query.addBindValue(student);
        query.addBindValue(name);
        query.addBindValue(value);
        return query.exec();
    });
}

bool clear_student_setting(ProgressDb& db, const QString& student, const QString& name) {
    return db.transaction([&](QSqlDatabase& connection) {
        QSqlQuery query(connection);
        query.prepare(QStringLiteral("DELETE FROM student_setting WHERE student = ? AND name = ?"));
        query.addBindValue(student);
        query.addBindValue(name);
        // Deleting a setting that has no row still makes exec() return true.
        return query.exec();
    });
}

}  // namespace quelvo
