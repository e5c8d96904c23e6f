// ComPtr, RuntimeClass, weak references, MakeAndInitialize and CriticalSection.
#include <atomic>
#include <thread>

#include <winstring.h>
#include <wrl.h>

#include <gtest/gtest.h>

namespace {

using Microsoft::WRL::ComPtr;
using Microsoft::WRL::FtmBase;
using Microsoft::WRL::RuntimeClass;
using Microsoft::WRL::RuntimeClassFlags;
using Microsoft::WRL::RuntimeClassType;

// Counter does not list this interface itself, only IResettableCounter derived from it, so a query
// for it succeeds only when the bases of listed interfaces are searched too.
struct ICounter : IUnknown {
    COMPAT_INTERFACE_ID(IUnknown, 0x6e893c9c, 0xfc17, 0x4536, 0xaa, 0x65, 0xad, 0x07, 0x4b, 0xa8, 0x6c, 0x22)
    virtual int value() = 0;
};

struct IResettableCounter : ICounter {
    COMPAT_INTERFACE_ID(ICounter, 0x20e1e6f3, 0x8c02, 0x44f5, 0xbf, 0xb1, 0x63, 0x53, 0x70, 0x53, 0x86, 0xe8)
    virtual void reset() = 0;
};

struct INamed : IUnknown {
    COMPAT_INTERFACE_ID(IUnknown, 0x80214a06, 0xb534, 0x4677, 0x99, 0x86, 0x3c, 0xcd, 0x54, 0x91, 0xde, 0x16)
    virtual const char* name() = 0;
};

// Raised by the destructors of both classes below. A test that checks it sets it to 0 first,
// because objects destroyed in earlier tests are counted as well.
std::atomic<int> gDestroyed{0};

// Both listed interfaces derive from IUnknown separately, so one object holds two IUnknown bases
// at different addresses. That is what makes the identity check in the first test meaningful.
class Counter : public RuntimeClass<RuntimeClassFlags<RuntimeClassType::ClassicCom>, IResettableCounter, INamed> {
public:
    explicit Counter(int start = 0) : mValue(start) {}
    ~Counter() override { ++gDestroyed; }
    int value() override { return mValue; }
    void reset() override { mValue = 0; }
    const char* name() override { return "counter"; }

private:
    int mValue;
};

// INamed derives from IUnknown and not from IInspectable, hence the flag that mixes classic COM
// interfaces into a WinRT class. FtmBase contributes IAgileObject, which shows up in the GetIids
// result.
class Inspectable : public RuntimeClass<RuntimeClassFlags<RuntimeClassType::WinRtClassicComMix>, INamed, FtmBase> {
    InspectableClass(L"Test.Inspectable", PartialTrust)

        public : ~Inspectable() override {
        ++gDestroyed;
    }
    // Hands back the caller's result, so the argument given to MakeAndInitialize decides whether
    // creation succeeds or fails.
    HRESULT RuntimeClassInitialize(HRESULT result) { return result; }
    const char* name() override { return "inspectable"; }
};

TEST(WrlTest, RuntimeClassAnswersListedInterfacesTheirBasesAndOneIdentity) {
    ComPtr<Counter> counter = Microsoft::WRL::Make<Counter>(5);
    ASSERT_TRUE(counter);
    ComPtr<ICounter> base;
    ComPtr<IResettableCounter> derived;
    ComPtr<INamed> named;
    ComPtr<IUnknown> first;
    ComPtr<IUnknown> second;
    EXPECT_EQ(S_OK, counter.As(&base));
    EXPECT_EQ(S_OK, counter.As(&derived));
    EXPECT_EQ(S_OK, counter.As(&named));
    EXPECT_EQ(5, base->value());
    EXPECT_STREQ("counter", named->name());
    // The two queries start from different bases of the object, yet COM identity requires one
    // IUnknown pointer for both. Comparing base and named directly would not prove this.
    EXPECT_EQ(S_OK, base.As(&first));
    EXPECT_EQ(S_OK, named.As(&second));
    EXPECT_EQ(first.Get(), second.Get()) << "IUnknown is the same pointer from every interface";

    ComPtr<IInspectable> inspectable;
    ComPtr<IWeakReferenceSource> weakSource;
    ComPtr<IAgileObject> agile;
    EXPECT_EQ(E_NOINTERFACE, counter.As(&inspectable)) << "classic COM only";
    EXPECT_EQ(E_NOINTERFACE, counter.As(&weakSource));
    EXPECT_EQ(E_NOINTERFACE, counter.As(&agile));
    // A failed query leaves the target null, not holding a stale or half-set pointer.
    EXPECT_EQ(nullptr, agile.Get());
    EXPECT_EQ(E_POINTER, counter->QueryInterface(__uuidof(ICounter), nullptr));
}

TEST(WrlTest, LastReleaseDeletesAndComPtrHandlesItsReference) {
    gDestroyed = 0;
    {
        // The first object's references go to 1 with a, 2 with b, stay at 2 when b is moved into
        // c, and reach 3 with CopyTo into d.
        ComPtr<Counter> a = Microsoft::WRL::Make<Counter>();
        ComPtr<ICounter> b = a;
        ComPtr<ICounter> c(std::move(b));
        EXPECT_EQ(nullptr, b.Get());
        ComPtr<ICounter> d;
        EXPECT_EQ(S_OK, a.CopyTo(d.GetAddressOf()));
        // Detach gives the reference away without releasing it and Attach takes it over without
        // adding one, so the count stays at 3. An extra AddRef in Attach would make the Reset
        // below return 3, not 2.
        ICounter* raw = d.Detach();
        EXPECT_EQ(nullptr, d.Get());
        d.Attach(raw);
        EXPECT_EQ(2u, d.Reset()) << "a and c remain";
        EXPECT_EQ(1u, c.Reset()) << "a remains";
        c = a;
        ComPtr<ICounter> e = Microsoft::WRL::Make<Counter>();
        ICounter** address = &e;  // releases what e held
        EXPECT_EQ(nullptr, *address);
        // Only the second Counter is gone; a and c still hold the first, which dies at the end of
        // the block and brings the count to 2.
        EXPECT_EQ(1, gDestroyed.load());
    }
    EXPECT_EQ(2, gDestroyed.load());
}

TEST(WrlTest, WinRtClassIsInspectableFreeThreadedAndAWeakReferenceSource) {
    gDestroyed = 0;
    ComPtr<INamed> named;
    ASSERT_EQ(S_OK, Microsoft::WRL::MakeAndInitialize<Inspectable>(&named, S_OK));
    ComPtr<IInspectable> inspectable;
    ASSERT_EQ(S_OK, named.As(&inspectable));
    HSTRING className = nullptr;
    TrustLevel trust = BaseTrust;
    EXPECT_EQ(S_OK, inspectable->GetRuntimeClassName(&className));
    UINT32 length = 0;
    // The buffer belongs to the string, so it has to be read before WindowsDeleteString. The
    // length leaves out the terminator: 5 characters for "Test." and 11 for the rest give 16.
    EXPECT_STREQ(L"Test.Inspectable", WindowsGetStringRawBuffer(className, &length));
    EXPECT_EQ(16u, length);
    WindowsDeleteString(className);
    EXPECT_EQ(S_OK, inspectable->GetTrustLevel(&trust));
    EXPECT_EQ(PartialTrust, trust);
    ULONG count = 0;
    IID* iids = nullptr;
    // The array is allocated for the caller, who frees it with CoTaskMemFree. IInspectable and
    // IWeakReferenceSource can be queried but are not reported, which leaves two entries.
    ASSERT_EQ(S_OK, inspectable->GetIids(&count, &iids));
    ASSERT_EQ(2u, count);
    EXPECT_TRUE(iids[0] == __uuidof(INamed));
    EXPECT_TRUE(iids[1] == __uuidof(IAgileObject));
    CoTaskMemFree(iids);
    ComPtr<IAgileObject> agile;
    EXPECT_EQ(S_OK, named.As(&agile));

    ComPtr<IWeakReferenceSource> source;
    ComPtr<IWeakReference> weak;
    ASSERT_EQ(S_OK, named.As(&source));
    ASSERT_EQ(S_OK, source->GetWeakReference(&weak));
    // From here named is the only strong reference. One left behind in these pointers would keep
    // the object alive past the destruction check.
    source = nullptr;
    inspectable = nullptr;
    agile = nullptr;
    ComPtr<INamed> resolved;
    // While the object lives, Resolve yields a new strong reference, so resolved must be cleared
    // along with named before the object can go.
    EXPECT_EQ(S_OK, weak->Resolve(resolved.GetAddressOf()));
    ASSERT_NE(nullptr, resolved.Get());
    EXPECT_STREQ("inspectable", resolved->name());
    resolved = nullptr;
    named = nullptr;
    EXPECT_EQ(1, gDestroyed.load()) << "a weak reference does not keep the object";
    // Resolving a dead object still returns S_OK, with a null pointer. Callers have to test the
    // pointer and not just the HRESULT.
    EXPECT_EQ(S_OK, weak->Resolve(resolved.GetAddressOf()));
    EXPECT_EQ(nullptr, resolved.Get());
}

TEST(WrlTest, MakeAndInitializeReturnsTheInitialisationFailureAndReleasesTheObject) {
    gDestroyed = 0;
    ComPtr<Inspectable> object;
    EXPECT_EQ(E_ACCESSDENIED, Microsoft::WRL::MakeAndInitialize<Inspectable>(&object, E_ACCESSDENIED));
    EXPECT_EQ(nullptr, object.Get());
    // One destruction shows that the object was constructed before its initialisation failed, and
    // that the failure path released it.
    EXPECT_EQ(1, gDestroyed.load());
}

TEST(WrlTest, CriticalSectionIsReentrantAndExcludesOtherThreads) {
    Microsoft::WRL::Wrappers::CriticalSection section(100);
    auto outer = section.Lock();
    auto inner = section.Lock();
    EXPECT_TRUE(inner.IsLocked());
    bool otherGotIt = true;
    // The attempt needs a second thread, since the owning thread could simply enter again. TryLock
    // does not wait, so the join cannot hang on the held section, and any lock gained ends with
    // the temporary.
    std::thread other([&] { otherGotIt = section.TryLock().IsLocked(); });
    other.join();
    EXPECT_FALSE(otherGotIt);
    // Each Lock needs its own Unlock: the section is free for other threads only after both inner
    // and outer are undone.
    inner.Unlock();
    outer.Unlock();
    std::thread after([&] { otherGotIt = section.TryLock().IsLocked(); });
    after.join();
    EXPECT_TRUE(otherGotIt);
}

}  // namespace
