// Attribute stores, typed values, media types, samples and memory buffers.
#include <mfapi.h>
#include <mferror.h>
#include <wrl.h>

#include <gtest/gtest.h>

namespace {

using Microsoft::WRL::ComPtr;

// The tests here create platform objects, change them through their interfaces, and check both the
// return codes and the values read back. Each test builds its own objects, so no state passes
// between tests and they can run in any order. Attribute stores are covered first, then the media
// types built on them, then PROPVARIANT copies, and last samples with their buffers. The three
// keys differ just in their final byte, so a store that compared less than the whole GUID would
// mix them up.
constexpr GUID kKeyA = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr GUID kKeyB = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 9}};
constexpr GUID kKeyC = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 10}};

TEST(MediaObjectsTest, AttributesKeepTypedValuesAndRefuseOtherTypes) {
    ComPtr<IMFAttributes> attributes;
    ASSERT_EQ(S_OK, MFCreateAttributes(&attributes, 1));
    UINT32 u32 = 0;
    UINT64 u64 = 0;
    GUID guid = GUID_NULL;
    EXPECT_EQ(MF_E_ATTRIBUTENOTFOUND, attributes->GetUINT32(kKeyA, &u32));

    ASSERT_EQ(S_OK, attributes->SetUINT32(kKeyA, 7));
    // The value needs more than 32 bits, so a store that cut it down to a UINT32 would fail the
    // read below.
    ASSERT_EQ(S_OK, attributes->SetUINT64(kKeyB, 0x123456789ull));
    ASSERT_EQ(S_OK, attributes->SetGUID(kKeyC, MFVideoFormat_H264));
    EXPECT_EQ(S_OK, attributes->GetUINT32(kKeyA, &u32));
    EXPECT_EQ(7u, u32);
    EXPECT_EQ(S_OK, attributes->GetUINT64(kKeyB, &u64));
    EXPECT_EQ(0x123456789ull, u64);
    EXPECT_EQ(S_OK, attributes->GetGUID(kKeyC, &guid));
    EXPECT_TRUE(guid == MFVideoFormat_H264);
    // kKeyA holds a UINT32 and kKeyB a UINT64. A read as another type must fail rather than
    // convert, and with an error distinct from the one for a missing key.
    EXPECT_EQ(MF_E_INVALIDTYPE, attributes->GetUINT64(kKeyA, &u64));
    EXPECT_EQ(MF_E_INVALIDTYPE, attributes->GetGUID(kKeyB, &guid));
    MF_ATTRIBUTE_TYPE type;
    EXPECT_EQ(S_OK, attributes->GetItemType(kKeyC, &type));
    EXPECT_EQ(MF_ATTRIBUTE_GUID, type);

    // A key set again keeps its place, with the new value.
    ASSERT_EQ(S_OK, attributes->SetUINT32(kKeyA, 8));
    // Three keys were set and kKeyA was set twice, so a count of 4 would mean that the second set
    // had added an entry.
    UINT32 count = 0;
    EXPECT_EQ(S_OK, attributes->GetCount(&count));
    EXPECT_EQ(3u, count);
    GUID key = GUID_NULL;
    PROPVARIANT value;
    EXPECT_EQ(S_OK, attributes->GetItemByIndex(0, &key, &value));
    EXPECT_TRUE(key == kKeyA);
    EXPECT_EQ(VT_UI4, value.vt);
    EXPECT_EQ(8u, value.ulVal);
    // With three items the valid indexes are 0 to 2, so 3 is the first one past the end.
    EXPECT_EQ(E_INVALIDARG, attributes->GetItemByIndex(3, &key, &value));

    // VT_I4 is a valid PROPVARIANT type but not one that an attribute can have, so the store has
    // to check the type itself.
    PROPVARIANT unsupported;
    PropVariantInit(&unsupported);
    unsupported.vt = VT_I4;
    EXPECT_EQ(MF_E_INVALIDTYPE, attributes->SetItem(kKeyA, unsupported));
    EXPECT_EQ(S_OK, attributes->DeleteItem(kKeyB));
    // Passing no value pointer turns GetItem into a plain test for the key's presence.
    EXPECT_EQ(MF_E_ATTRIBUTENOTFOUND, attributes->GetItem(kKeyB, nullptr));
}

TEST(MediaObjectsTest, CopyAllItemsReplacesSameKeysAndKeepsOthers) {
    ComPtr<IMFMediaType> source;
    ComPtr<IMFMediaType> destination;
    ASSERT_EQ(S_OK, MFCreateMediaType(&source));
    ASSERT_EQ(S_OK, MFCreateMediaType(&destination));
    // The two types share the major type key, while the frame size is in the source alone and the
    // bit rate in the destination alone. One copy therefore shows a replaced, an added and an
    // untouched item.
    source->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Video);
    ASSERT_EQ(S_OK, MFSetAttributeSize(source.Get(), MF_MT_FRAME_SIZE, 1920, 1080));
    destination->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Audio);
    destination->SetUINT32(MF_MT_AVG_BITRATE, 64000);
    ASSERT_EQ(S_OK, source->CopyAllItems(destination.Get()));

    GUID major = GUID_NULL;
    EXPECT_EQ(S_OK, destination->GetMajorType(&major));
    EXPECT_TRUE(major == MFMediaType_Video);
    UINT32 width = 0, height = 0, bitrate = 0;
    EXPECT_EQ(S_OK, MFGetAttributeSize(destination.Get(), MF_MT_FRAME_SIZE, &width, &height));
    EXPECT_EQ(1920u, width);
    EXPECT_EQ(1080u, height);
    EXPECT_EQ(S_OK, destination->GetUINT32(MF_MT_AVG_BITRATE, &bitrate));
    EXPECT_EQ(64000u, bitrate);
    // Reading the size as a raw UINT64 pins the packing that the size helpers hide: 1920 is 0x780
    // and 1080 is 0x438, which gives 0x0000078000000438.
    UINT64 packed = 0;
    destination->GetUINT64(MF_MT_FRAME_SIZE, &packed);
    EXPECT_EQ((1920ull << 32) | 1080ull, packed) << "the width in the high half";
}

TEST(MediaObjectsTest, PropVariantCopiesOwnTheirTextGuidAndReference) {
    ComPtr<IMFAttributes> referenced;
    ASSERT_EQ(S_OK, MFCreateAttributes(&referenced, 1));
    PROPVARIANT unknown;
    PropVariantInit(&unknown);
    unknown.vt = VT_UNKNOWN;
    // The pointer is borrowed without an AddRef, so this PROPVARIANT must not be cleared: that
    // would release a reference it does not own.
    unknown.punkVal = referenced.Get();
    PROPVARIANT copy;
    ASSERT_EQ(S_OK, PropVariantCopy(&copy, &unknown));
    // AddRef returns the new count: one for the ComPtr, one for the copy and one for this call.
    // After the clear the same probe gives 2. Each probe is paired with a Release to keep the
    // count true.
    EXPECT_EQ(3u, referenced->AddRef()) << "the copy holds a reference";
    referenced->Release();
    EXPECT_EQ(S_OK, PropVariantClear(&copy));
    EXPECT_EQ(VT_EMPTY, copy.vt);
    EXPECT_EQ(2u, referenced->AddRef());
    referenced->Release();

    GUID guid = MFVideoFormat_NV12;
    PROPVARIANT clsid;
    PropVariantInit(&clsid);
    clsid.vt = VT_CLSID;
    // This points at a local variable, not at task memory, so clearing is left to the copy, which
    // has its own allocation. The text below follows the same rule.
    clsid.puuid = &guid;
    ASSERT_EQ(S_OK, PropVariantCopy(&copy, &clsid));
    EXPECT_NE(&guid, copy.puuid);
    EXPECT_TRUE(*copy.puuid == MFVideoFormat_NV12);
    EXPECT_EQ(S_OK, PropVariantClear(&copy));

    wchar_t text[] = L"Speakers";
    PROPVARIANT wide;
    PropVariantInit(&wide);
    wide.vt = VT_LPWSTR;
    wide.pwszVal = text;
    ASSERT_EQ(S_OK, PropVariantCopy(&copy, &wide));
    EXPECT_NE(text, copy.pwszVal);
    EXPECT_STREQ(L"Speakers", copy.pwszVal);
    EXPECT_EQ(S_OK, PropVariantClear(&copy));

    PROPVARIANT unknownKind;
    PropVariantInit(&unknownKind);
    // No variant type has this number, so neither copy nor clear can know what the value owns, and
    // both must refuse it.
    unknownKind.vt = 999;
    EXPECT_EQ(E_INVALIDARG, PropVariantCopy(&copy, &unknownKind));
    EXPECT_EQ(E_INVALIDARG, PropVariantClear(&unknownKind));
    EXPECT_EQ(E_POINTER, PropVariantClear(nullptr));
}

TEST(MediaObjectsTest, SamplesAndBuffersKeepTimesAndLengths) {
    ComPtr<IMFSample> sample;
    ASSERT_EQ(S_OK, MFCreateSample(&sample));
    LONGLONG time = 0;
    // A new sample has neither time nor duration, and each absence has its own error code instead
    // of reading as zero.
    EXPECT_EQ(MF_E_NO_SAMPLE_TIMESTAMP, sample->GetSampleTime(&time));
    EXPECT_EQ(MF_E_NO_SAMPLE_DURATION, sample->GetSampleDuration(&time));
    // Negative times are legal, so -5 must not be taken for a missing timestamp.
    sample->SetSampleTime(-5);
    EXPECT_EQ(S_OK, sample->GetSampleTime(&time));
    EXPECT_EQ(-5, time);

    ComPtr<IMFMediaBuffer> first;
    ComPtr<IMFMediaBuffer> second;
    ASSERT_EQ(S_OK, MFCreateMemoryBuffer(100, &first));
    ASSERT_EQ(S_OK, MFCreateMemoryBuffer(50, &second));
    // The length may not exceed the capacity of 100. The refused call must leave the buffer
    // usable, as the next one sets 60.
    EXPECT_EQ(E_INVALIDARG, first->SetCurrentLength(101));
    EXPECT_EQ(S_OK, first->SetCurrentLength(60));
    EXPECT_EQ(S_OK, second->SetCurrentLength(50));
    BYTE* data = nullptr;
    DWORD max = 0, current = 0;
    // Unlock without a matching Lock is an error, so the calls have to be paired.
    EXPECT_EQ(MF_E_INVALIDREQUEST, first->Unlock());
    ASSERT_EQ(S_OK, first->Lock(&data, &max, &current));
    EXPECT_NE(nullptr, data);
    EXPECT_EQ(100u, max);
    EXPECT_EQ(60u, current);
    EXPECT_EQ(S_OK, first->Unlock());

    sample->AddBuffer(first.Get());
    sample->AddBuffer(second.Get());
    DWORD count = 0, total = 0;
    EXPECT_EQ(S_OK, sample->GetBufferCount(&count));
    EXPECT_EQ(2u, count);
    EXPECT_EQ(S_OK, sample->GetTotalLength(&total));
    // The total adds the current lengths, 60 + 50, not the capacities, which would give 150.
    EXPECT_EQ(110u, total);
    ComPtr<IMFMediaBuffer> found;
    EXPECT_EQ(S_OK, sample->GetBufferByIndex(1, &found));
    // The sample hands back the very buffer that was added, not a copy, so a change made through
    // either pointer is seen through both.
    EXPECT_EQ(second.Get(), found.Get());
    EXPECT_EQ(E_INVALIDARG, sample->GetBufferByIndex(2, &found));
    sample->RemoveAllBuffers();
    EXPECT_EQ(S_OK, sample->GetTotalLength(&total));
    EXPECT_EQ(0u, total);
}

}  // namespace
