#pragma once

// What the scene asks of the movie recorder (the movie export implements it): open the file,
// record one frame per step, and finish it.

#include <string>

class RenderContext;

class MovieRecorder {
public:
    virtual ~MovieRecorder() = default;
    // Creates the movie file; false when it could not be written or the codec is unusable.
    virtual bool Init() = 0;
    // Records one frame; false once the movie has ended.
    virtual bool Step() = 0;
    // Asks the recording to stop at the next step and to report itself cancelled.
    virtual void Cancel() = 0;
    virtual bool IsCancelled() const = 0;
    // Closes the file; false when writing failed.
    virtual bool Finish() = 0;
    virtual const std::string& FileName() const = 0;
    // The per-frame overlay (progress text) while realtime records.
    virtual void Render(RenderContext& rc) {}
};
