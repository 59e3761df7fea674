// Clang's thread-safety annotations: which lock guards a field, which locks a function needs or
// must not hold, and in which order locks are taken. clang checks them with -Wthread-safety
// (the order with -Wthread-safety-beta; scripts/thread-safety runs both over app/); other
// compilers ignore them.
#pragma once

#if defined(__clang__)
#define ORVANDEL_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define ORVANDEL_THREAD_ANNOTATION(x)
#endif

// A type that is a lock ("mutex").
#define CAPABILITY(x) ORVANDEL_THREAD_ANNOTATION(capability(x))
// A type whose object holds a lock from its construction to its destruction.
#define SCOPED_CAPABILITY ORVANDEL_THREAD_ANNOTATION(scoped_lockable)

// A field read and written only while the lock is held.
#define GUARDED_BY(x) ORVANDEL_THREAD_ANNOTATION(guarded_by(x))
// A pointer field whose pointee is used only while the lock is held.
#define PT_GUARDED_BY(x) ORVANDEL_THREAD_ANNOTATION(pt_guarded_by(x))

// The lock order: this lock is taken before / after the named ones, never the other way.
#define ACQUIRED_BEFORE(...) ORVANDEL_THREAD_ANNOTATION(acquired_before(__VA_ARGS__))
#define ACQUIRED_AFTER(...) ORVANDEL_THREAD_ANNOTATION(acquired_after(__VA_ARGS__))

// The caller holds the locks (exclusively / at least shared) and still holds them after.
#define REQUIRES(...) ORVANDEL_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define REQUIRES_SHARED(...) ORVANDEL_THREAD_ANNOTATION(requires_shared_capability(__VA_ARGS__))
// The caller does not hold the locks (the function takes them itself).
#define EXCLUDES(...) ORVANDEL_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))

// The function takes / lets go of / may take the locks (the lock object itself when none named).
#define ACQUIRE(...) ORVANDEL_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) ORVANDEL_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) ORVANDEL_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))

// From here on the analysis takes the lock as held (the function checks or knows it is).
#define ASSERT_CAPABILITY(x) ORVANDEL_THREAD_ANNOTATION(assert_capability(x))
// The function returns a reference to this lock, so callers can name it in their annotations.
#define RETURN_CAPABILITY(x) ORVANDEL_THREAD_ANNOTATION(lock_returned(x))

// The analysis skips this function. Say beside it why it is safe.
#define NO_THREAD_SAFETY_ANALYSIS ORVANDEL_THREAD_ANNOTATION(no_thread_safety_analysis)
