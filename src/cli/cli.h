#pragma once

#include <QStringList>

class QTextStream;

namespace rpx::cli {

// Runs the command line tool on its arguments (without the program name). Normal output goes
// to out, problems to err; returns the process exit status.
int Run(const QStringList& arguments, QTextStream& out, QTextStream& err);

} // namespace rpx::cli
