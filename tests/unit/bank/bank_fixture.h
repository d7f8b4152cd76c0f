/*
 * Creates numbered folders under one temporary directory, lets a test write raw bytes into them as
 * files, and hands out a BankLoader that is given those folders and appends its lines to the
 * test's own list.
 */
#pragma once

// Temporary asset folders with bank files, and a loader that records its console lines.

#include "bank/bank_loader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace quelvo {

inline void PrintTo(const BankText& text, std::ostream* os) {
    ::PrintTo(text.text(), os);
}

}  // namespace quelvo

namespace quelvo::testing_support {

class AssetFolders {
  public:
    explicit AssetFolders(int count = 1) {
        for (int i = 0; i < count; ++i) {
            const QString path = root_.path() + QStringLiteral("/folder%1").arg(i);
            QDir().mkpath(path);
            folders_ << QDir::toNativeSeparators(path);
        }
    }

    const QStringList& folders() const { return folders_; }
    QString path(int folder, const QString& name) const {
        return QDir::toNativeSeparators(folders_[folder] + QLatin1Char('/') + name);
    }

    // Returns void because ASSERT_TRUE requires it; a failed open leaves only this function, and
    // the calling test goes on. Writing the same name again replaces the earlier content.
    void write(int folder, const QString& name, const QByteArray& bytes) const {
        QFile f(path(folder, name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // The folder list is copied into the loader, but `lines` is held by reference and must outlive
    // it.
    BankLoader loader(QStringList& lines) const {
        return BankLoader([f = folders_] { return f; },
                          [&lines](const QString& line) { lines << line; });
    }

  private:
    // Deletes the folders with their files on destruction, so loading has to happen before that.
    QTemporaryDir root_;
    QStringList folders_;
};

}  // namespace quelvo::testing_support
