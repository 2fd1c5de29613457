// readResponseBody on streams whose pace the test sets, and the watchdog that interrupts a read
// which would otherwise block (as a read of JUCE's curl stream does until every byte asked for
// has arrived). Time bounds are generous: they separate "stops at the deadline" from "runs
// until the data ends", not milliseconds.

#include "services/CancelWatchdog.h"
#include "services/UpdateManifestFetcher.h"

#include <gtest/gtest.h>

#include <climits>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
    // Elapsed times below are unsigned differences of this counter cast to int, so a wrap of the
    // counter between two readings still gives the right small difference.
    juce::uint32 now()      { return juce::Time::getMillisecondCounter(); }

    /** Hands out `bytesPerRead` bytes of 'x' per read (fewer if less is asked for) until
        `total` bytes are gone, waiting `delayMs` before each read. Counts the reads, keeps the
        largest request, and can run a function on a given read.
    */
    class PacedStream final : public juce::InputStream
    {
    public:
        // No bytes are stored: each read makes its 'x' bytes on demand, so `total` can be as large
        // as 1 << 30 at no memory cost.
        PacedStream (juce::int64 totalBytes, int bytesPer, int delay)
            : total (totalBytes), bytesPerRead (bytesPer), delayMs (delay) {}

        juce::int64 getTotalLength() override     { return total; }
        bool isExhausted() override               { return position >= total; }
        juce::int64 getPosition() override        { return position; }
        // Refusing every seek means the reader under test can only move forward through the
        // stream.
        bool setPosition (juce::int64) override   { return false; }

        // Every call is counted, including one that returns 0 after the end, and `largestRequest`
        // records the request size whether or not it was met.
        int read (void* destination, int maxBytes) override
        {
            ++reads;
            largestRequest = juce::jmax (largestRequest, maxBytes);

            // The delay comes before any byte is handed out, the way a slow network read behaves;
            // the deadline tests depend on it.
            if (delayMs > 0)
                juce::Thread::sleep (delayMs);

            // The hook gets the 1-based number of this read and runs before its bytes are made, so
            // a cancel flag raised here still lets this read's bytes through.
            if (onRead != nullptr)
                onRead (reads);

            // The read returns the smallest of the request, the pace and what is left; e.g. total
            // 10, position 8, pace 4096, request 4096 gives 2, and a read at the end gives 0.
            const auto n = (int) juce::jmin ((juce::int64) juce::jmin (maxBytes, bytesPerRead), total - position);
            std::memset (destination, 'x', (size_t) juce::jmax (0, n));
            position += juce::jmax (0, n);
            return n;
        }

        const juce::int64 total;
        const int bytesPerRead, delayMs;
        juce::int64 position = 0;
        int reads = 0, largestRequest = 0;
        std::function<void (int)> onRead;
    };

    /** A read that hands out a few bytes on its first call and then blocks until cancel(), like
        a server that stalls after the start of its answer.
    */
    class StallingStream final : public juce::InputStream
    {
    public:
        explicit StallingStream (juce::String firstBytes) : lead (std::move (firstBytes)) {}

        // An unknown length and a stream that never reports exhaustion give the reader no sign
        // that the data has ended.
        juce::int64 getTotalLength() override     { return -1; }
        bool isExhausted() override               { return false; }
        juce::int64 getPosition() override        { return 0; }
        bool setPosition (juce::int64) override   { return false; }

        int read (void* destination, int maxBytes) override
        {
            // The first call copies at most `maxBytes` of the lead bytes.
            if (! leadSent)
            {
                leadSent = true;
                const auto n = juce::jmin (maxBytes, (int) lead.getNumBytesAsUTF8());
                std::memcpy (destination, lead.toRawUTF8(), (size_t) n);
                return n;
            }

            // After cancel() the predicate stays true, so this read and every later one return 0
            // at once.
            std::unique_lock<std::mutex> lock (mutex);
            wake.wait (lock, [this] { return cancelled; });
            return 0;
        }

        // The flag is set under the lock and the waiter is woken after the lock is released;
        // `cancels` lets tests check that the interrupt came exactly once.
        void cancel()
        {
            {
                const std::lock_guard<std::mutex> lock (mutex);
                cancelled = true;
                ++cancels;
            }

            wake.notify_all();
        }

        // Read under the same lock that cancel() takes to write it.
        int getCancelCount()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return cancels;
        }

    private:
        const juce::String lead;
        bool leadSent = false;
        std::mutex mutex;
        std::condition_variable wake;
        bool cancelled = false;
        int cancels = 0;
    };

    // A flag that is never raised, for the reads that are not meant to be cancelled.
    const std::atomic<bool> notCancelled { false };

    //==============================================================================
    TEST (ReadResponseBody, ReturnsAShortBodyWhole)
    {
        // The non-ASCII letters are multi-byte in UTF-8, so the check covers the bytes coming back
        // as the same text.
        const auto text = juce::String::fromUTF8 (u8"{\"latestVersion\": \"1.2.0\", \"note\": \"Grüße\"}");
        // With `false` the stream refers to `text`'s buffer without copying it; `text` outlives
        // the stream.
        juce::MemoryInputStream stream (text.toRawUTF8(), text.getNumBytesAsUTF8(), false);

        EXPECT_EQ (readResponseBody (stream, notCancelled, 1000), text);
    }

    TEST (ReadResponseBody, StopsOnceTheCapIsHeld)
    {
        struct Case { juce::int64 total; int bytesPerRead; };

        // Cases run below the cap, at it and above it, with a pace that divides the chunk, one
        // that does not (4095) and a very small one (7).
        for (const auto c : { Case { responseMaxBytes - 1, 4096 }, Case { responseMaxBytes, 4096 },
                              Case { 2 * responseMaxBytes, 4096 }, Case { 2 * responseMaxBytes, 4095 },
                              Case { 2 * responseMaxBytes, 7 } })
        {
            PacedStream stream (c.total, c.bytesPerRead, 0);
            const auto body = readResponseBody (stream, notCancelled, 60000);
            const auto size = (juce::int64) body.getNumBytesAsUTF8();

            // Whatever the pace, each request to the stream is one chunk of `responseChunkBytes`.
            EXPECT_EQ (stream.largestRequest, responseChunkBytes);

            if (c.total <= responseMaxBytes)
            {
                EXPECT_EQ (size, c.total);
            }
            else
            {
                // Above the cap, reading ends with the first read that brings the body to the cap
                // or beyond, so the overshoot is less than one read; at pace 7 the size lands
                // between the cap and the cap plus 6.
                EXPECT_GE (size, responseMaxBytes) << c.bytesPerRead;
                EXPECT_LT (size, responseMaxBytes + c.bytesPerRead) << c.bytesPerRead;
                // The body holds exactly what was read, so no read was made and then thrown away.
                EXPECT_EQ (stream.position, size) << "reading went on after the cap";
            }
        }
    }

    TEST (ReadResponseBody, StopsAtTheDeadline)
    {
        // 1 GiB at 10 bytes per 20 ms read could never end within the 300 ms limit, so only the
        // deadline can stop it.
        PacedStream stream (1 << 30, 10, 20);
        const auto start = now();
        const auto body = readResponseBody (stream, notCancelled, 300);
        const auto elapsed = (int) (now() - start);

        EXPECT_GE (elapsed, 300);
        EXPECT_LT (elapsed, 300 + 500);
        // The body is all ASCII 'x', so its length in characters equals its byte count.
        EXPECT_EQ ((int) body.length(), 10 * stream.reads) << "every byte read is returned";
    }

    TEST (ReadResponseBody, LimitBelowOneCountsAsOneMillisecond)
    {
        // INT_MIN is included to check the most extreme negative limit as well.
        for (const auto limit : { 0, -1, -5000, INT_MIN })
        {
            PacedStream stream (1 << 30, 10, 30);
            const auto start = now();
            readResponseBody (stream, notCancelled, limit);

            // At 30 ms per read, a 1 ms limit leaves room for at most the one read already under
            // way.
            EXPECT_LE (stream.reads, 1) << limit;
            EXPECT_LT ((int) (now() - start), 500) << limit;
        }
    }

    TEST (ReadResponseBody, CancelFlagStopsBeforeTheNextRead)
    {
        std::atomic<bool> cancel { true };
        PacedStream untouched (1000, 100, 0);
        // A flag raised before the call means the stream is never read.
        EXPECT_TRUE (readResponseBody (untouched, cancel, 1000).isEmpty());
        EXPECT_EQ (untouched.reads, 0);

        cancel = false;
        PacedStream stream (1 << 20, 100, 0);
        stream.onRead = [&cancel] (int read) { if (read == 3) cancel = true; };

        // The third read sets the flag, its 100 bytes are kept, and no fourth read follows.
        EXPECT_EQ (readResponseBody (stream, cancel, 10000).length(), 300) << "the bytes of the third read are kept";
        EXPECT_EQ (stream.reads, 3);
    }

    //==============================================================================
    TEST (CancelWatchdog, InterruptsABlockedReadAtTheDeadline)
    {
        StallingStream stream ("{\"latestVersion\"");
        const auto start = now();
        juce::String body;

        {
            // The watchdog's interrupt is the stream's cancel(), which is the only thing that
            // releases the blocked second read.
            CancelWatchdog watchdog (notCancelled, [&stream] { stream.cancel(); });
            // The deadline is an absolute value of the millisecond counter, lined up with the 300
            // ms read limit.
            watchdog.setDeadline (start + 300);
            body = readResponseBody (stream, notCancelled, 300);
            // Checked while the watchdog still exists, before its destructor runs.
            EXPECT_TRUE (watchdog.hasInterrupted());
        }

        const auto elapsed = (int) (now() - start);
        EXPECT_GE (elapsed, 300);
        EXPECT_LT (elapsed, 300 + 500);
        EXPECT_EQ (body, "{\"latestVersion\"") << "bytes before the stall are kept";
        EXPECT_EQ (stream.getCancelCount(), 1);
    }

    TEST (CancelWatchdog, InterruptsABlockedReadOnCancel)
    {
        StallingStream stream ("x");
        std::atomic<bool> cancel { false };
        std::atomic<juce::uint32> raisedAt { 0 };

        // Raises the flag after 150 ms from another thread, as an editor closing mid-read would.
        std::thread closingEditor ([&]
        {
            juce::Thread::sleep (150);
            raisedAt = now();
            cancel = true;
        });

        {
            CancelWatchdog watchdog (cancel, [&stream] { stream.cancel(); });
            // With a deadline a minute away, only the raised flag can end the read in time.
            watchdog.setDeadline (now() + 60000);
            readResponseBody (stream, cancel, 60000);
        }

        const auto returnedAt = now();
        closingEditor.join();

        // `raisedAt` is read only after the join, so its value is the time the flag went up.
        EXPECT_LT ((int) (returnedAt - raisedAt.load()), 200);
        EXPECT_EQ (stream.getCancelCount(), 1);
    }

    TEST (CancelWatchdog, NeverInterruptsOnceDestroyed)
    {
        std::atomic<int> calls { 0 };

        {
            // Destroyed at once, well before its 30 ms deadline; the sleep that follows runs past
            // that deadline.
            CancelWatchdog watchdog (notCancelled, [&calls] { ++calls; });
            watchdog.setDeadline (now() + 30);
        }

        juce::Thread::sleep (100);
        EXPECT_EQ (calls.load(), 0);

        {
            CancelWatchdog watchdog (notCancelled, [&calls] { ++calls; });
            // A deadline of now is already due, so the interrupt comes during the sleep.
            watchdog.setDeadline (now());
            juce::Thread::sleep (100);
            EXPECT_TRUE (watchdog.hasInterrupted());
        }

        EXPECT_EQ (calls.load(), 1) << "interrupts exactly once";

        {
            // Without a deadline and with a flag never raised, nothing can set off an interrupt.
            const CancelWatchdog withoutDeadline (notCancelled, [&calls] { ++calls; });
            juce::Thread::sleep (50);
        }

        EXPECT_EQ (calls.load(), 1) << "no deadline set, no flag: no interrupt";
    }

    //==============================================================================
    struct RedirectCase
    {
        // The address that was asked for, the redirect's Location value, and the address expected
        // to be followed next.
        const char* current;
        const char* location;
        const char* resolved;
    };

    // Absolute locations keep their scheme as written, `//` takes the current scheme, `/` keeps
    // host and port, a bare name replaces the last path segment and drops the query, `?` keeps the
    // path, spaces around the value are trimmed, and a scheme-less host:port form and an empty
    // location come back unchanged.
    const RedirectCase redirectCases[] = {
        { "https://a.example/x/y.json",     "https://b.example/z",   "https://b.example/z" },
        { "https://a.example/x/y.json",     "HTTP://b.example/z",    "HTTP://b.example/z" },
        { "https://a.example/x/y.json",     "//b.example/z",         "https://b.example/z" },
        { "https://a.example:8443/x/y",     "/z?q=1",                "https://a.example:8443/z?q=1" },
        { "https://a.example/x/y.json?q=1", "z.json",                "https://a.example/x/z.json" },
        { "https://a.example",              "z.json",                "https://a.example/z.json" },
        { "https://a.example/x/y.json?q",   "?r=2",                  "https://a.example/x/y.json?r=2" },
        { "https://a.example/x/y.json",     "  /z  ",                "https://a.example/z" },
        { "https://a.example/x/y.json",     "a.example:443/z",       "a.example:443/z" },
        { "https://a.example/x/y.json",     "",                      "" },
    };

    TEST (ResolveRedirectAddress, FollowsTheFormsOfALocation)
    {
        for (const auto& c : redirectCases)
            EXPECT_EQ (resolveRedirectAddress (c.current, c.location), juce::String (c.resolved)) << c.location;
    }
}
