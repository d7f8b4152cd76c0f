#pragma once

// The trainer's commands of quelvo-centre (CONNINFO: a libpq connection string of a trainer's
// role; its password comes from libpq's password file and is never printed):
//   report "CONNINFO" [--csv FILE | --pdf FILE] [--from YYYY-MM-DD] [--to YYYY-MM-DD]
//          [--exam NAME] [--pc NAME]                  the cohort
//   items "CONNINFO" --subject NAME [--csv FILE | --pdf FILE]   item analysis of a subject
//   roster "CONNINFO" FILE                            imports a roster (CSV: name, staff number)
//   reset-pin "CONNINFO" NAME                         the student's next login sets a new PIN
// With neither --csv nor --pdf the CSV goes to standard output. Exit status 0 on success,
// 1 when the server or a file fails, 2 for a wrong command line.

#include <QStringList>

namespace quelvo::centre_tool {

bool is_trainer_command(const QString& command);
int run_trainer_command(const QStringList& args);

}  // namespace quelvo::centre_tool
