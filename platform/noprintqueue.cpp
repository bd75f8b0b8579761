// Without CUPS every printer takes its jobs through Qt's own print engine.
#include "platform/printqueue.h"

std::unique_ptr<QueueJob> QueueJob::forPrinter(QPrinter &)
{
    return nullptr;
}
