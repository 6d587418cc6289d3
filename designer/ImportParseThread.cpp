/*
 * Runs the work on a worker thread while this thread runs a local event loop until the worker
 * finishes, then joins the worker and rethrows what it raised.
 */
#include "designer/ImportParseThread.h"

#include <QEventLoop>
#include <QThread>

#include <exception>

namespace zel {

void RunOnParseThread(const std::function<void()>& AWork, const std::function<void()>& AStop) {
    std::exception_ptr failure;
    QEventLoop loop;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            AWork();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    // The loop can end before the worker when the program quits; AStop then asks the work to end
    // so the wait below can return.
    if (!worker->isFinished() && AStop)
        AStop();
    worker->wait();
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace zel
