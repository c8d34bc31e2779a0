#pragma once
// Apartments: a thread that calls CoInitialize owns an apartment with a call
// queue. Objects bound to the apartment (sink proxies) are called from other
// threads by queueing the call; the owning thread runs queued calls, in
// posting order, only when it pumps:
//   - CoWaitAndDispatch: blocks up to a timeout (programs without an event loop);
//   - CoApartmentWakeFd / CoSetApartmentWakeHook + CoDispatchPending: for a
//     GUI event loop (watch the descriptor, or get called back, then dispatch).
// Calls from the owning thread itself run at once.
#include <chrono>
#include <functional>

#include "platform/dispatch.h"

namespace tarnel {

// S_OK for the first call on a thread, S_FALSE for nested ones (each needs a
// matching CoUninitialize).
HRESULT CoInitialize();
// The last matching call closes the apartment: queued calls are dropped and
// later calls through its proxies fail with RPC_E_DISCONNECTED. A thread that
// ends without it closes its apartment at exit.
void CoUninitialize();
bool CoIsInitialized();

// Waits up to `timeout` for a queued call, then runs the calls queued so far.
// Returns how many ran (0 on timeout or without an apartment).
int CoWaitAndDispatch(std::chrono::milliseconds timeout);
// Runs the calls queued so far without waiting.
int CoDispatchPending();
// A descriptor that polls readable while calls are queued, or -1 without an
// apartment. Owned by the apartment: do not close it.
int CoApartmentWakeFd();
// Called on the posting thread right after a call is queued for this
// thread's apartment (it must only wake the loop, e.g. post a GUI event).
// An empty function removes the hook; a post already under way may still
// call the old one, so it should not capture anything that dies sooner.
void CoSetApartmentWakeHook(std::function<void()> hook);

// Binds `sink` to the calling thread's apartment. Without an apartment the
// sink itself is handed back (calls then arrive on whatever thread makes
// them). `iid` is the event interface the proxy also answers to.
//
// Calls through the proxy from another thread are one-way: the arguments are
// copied, the call is queued and S_OK returned at once (no result). The
// proxy's last release, from any thread, releases the sink on its own thread.
HRESULT CoMarshalSinkToApartment(IDispatch* sink, const IID& iid, IDispatch** out);

} // namespace tarnel
