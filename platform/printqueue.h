#pragma once

#include <QString>

#include <memory>
#include <optional>

class QPrinter;

// A job for a queue of the system's print service. It is drawn on a PDF printer of its own with
// the queue printer's page layout and resolution, and handed to the service whole, so that a
// queue that refuses the job says so and why; Qt's own print engine would report such a job as
// printed. A printer that writes a file takes its jobs itself.
class QueueJob
{
public:
    // The job for printer, or nullptr when the printer is no queue of the print service (output
    // to a file, no printer at all, no print service the program knows).
    static std::unique_ptr<QueueJob> forPrinter(QPrinter &printer);

    virtual ~QueueJob() = default;
    // Where to draw the job.
    virtual QPrinter &printer() = 0;
    // Hands the drawn job to the queue; std::nullopt when the queue took it, else the reason the
    // print service gave.
    virtual std::optional<QString> submit() = 0;
};
