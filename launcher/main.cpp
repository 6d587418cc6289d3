/*
 * Passes the command line to RunHandoff; exits with 0 whatever it returns.
 */
#include "launcher/Handoff.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    zel::RunHandoff(QCoreApplication::arguments());
    return 0;
}
