// The video encoder over FFmpeg's libraries (see video_encoder.h).
#include "frontend/recorder/video_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Turns raw RGB pictures and 16-bit samples into a compressed video file on a descriptor the
// caller owns. Open builds one Encoder holding the FFmpeg state, opens the codecs and writes the
// container header; the caller then passes that handle to Frame and Sound, and ends with exactly
// one of Finish or Abandon, since both free it. Pictures and sound frames meet in Encode, which
// hands packets to the muxer, and the muxer's bytes leave through WritePacket and Seek. A failed
// write is latched in the Encoder, so the code that called FFmpeg can report the system's own
// error text.
constexpr int kScale = 2;                // each picture pixel is 2 x 2 in the file
constexpr int kIoBufferBytes = 1 << 16;  // FFmpeg's write buffer
// At 50 frames a second 250 / 50 gives 5 s; at 60 it is about 4.2 s. A longer interval makes
// smaller files but coarser seeking.
constexpr int kKeyFrameInterval = 250;   // about 5 s of PAL frames
constexpr const char *kH264Crf = "18";   // near lossless for flat, sharp pictures
constexpr const char *kH264Preset = "veryfast";
constexpr int64_t kVp8BitRate = 4000000;
// Used for every sound codec except FLAC, so Vorbis in .webm gets this rate too.
constexpr int64_t kAacBitRate = 128000;

// Everything one recording owns, apart from the descriptor, which Free leaves open for the caller.
// All pointers start null so that Free can release a half-built Encoder when Open gives up part
// way.
struct Encoder {
    int lFd = -1;
    // Set by WritePacket and never cleared. FFmpeg buffers output, so a write error may not show
    // in the return value of the call that met it; callers test this flag as well.
    bool bIoFailed = false;
    int lIoErrno = 0;
    AVFormatContext *pFormat = nullptr;
    AVIOContext *pIo = nullptr;
    AVCodecContext *pVideo = nullptr;
    AVStream *pVideoStream = nullptr;
    AVCodecContext *pAudio = nullptr;
    AVStream *pAudioStream = nullptr;
    SwsContext *pScaler = nullptr;
    AVFrame *pPicture = nullptr;
    AVFrame *pSoundFrame = nullptr;
    // One packet reused for both streams; Encode empties it before the next use.
    AVPacket *pPacket = nullptr;
    uint32_t lWidth = 0, lHeight = 0;
    // Both counters serve directly as timestamps, because each codec's time base is one frame or
    // one sample long.
    int64_t llNextPicture = 0;    // in frames
    int64_t llNextSample = 0;     // in samples
    std::vector<float> aPending;  // samples not yet a whole sound frame, interleaved
    int lChannels = 1;
    bool bHeaderWritten = false;
};

// Text too long for the buffer is cut, and snprintf still terminates it. A zero size leaves the
// buffer untouched.
void SetError(char *pError, size_t lBytes, const std::string &s) {
    if (lBytes == 0) return;
    snprintf(pError, lBytes, "%s", s.c_str());
}

std::string AvError(int lCode) {
    char aText[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(lCode, aText, sizeof aText);
    return aText;
}

// FFmpeg's output goes to the descriptor; a failed or short write stops the
// recording and is reported (never taken as written).
int WritePacket(void *pOpaque, uint8_t *pData, int lBytes) {  // FFmpeg 5 drops the const
    Encoder *p = static_cast<Encoder *>(pOpaque);
    int lDone = 0;
    // write may take only part of the data: of 65536 bytes it might accept 40000, and the next
    // pass then offers the remaining 25536. An interrupted call is simply repeated.
    while (lDone < lBytes) {
        const ssize_t l = write(p->lFd, pData + lDone, size_t(lBytes - lDone));
        if (l < 0 && errno == EINTR) continue;
        if (l <= 0) {
            p->bIoFailed = true;
            // A write of zero bytes sets no errno, so it is reported as a full disk; retrying it
            // could loop for ever.
            p->lIoErrno = l < 0 ? errno : ENOSPC;
            return AVERROR(p->lIoErrno);
        }
        lDone += int(l);
    }
    return lBytes;
}

// The muxer's seek callback. Containers such as MP4 go back to fill in sizes that are known only
// at the end, which is why the descriptor must seek.
int64_t Seek(void *pOpaque, int64_t llOffset, int lWhence) {
    Encoder *p = static_cast<Encoder *>(pOpaque);
    // This is a query for the file's size, not a move. The position is saved and put back, as the
    // next write would otherwise land at the end of the file.
    if (lWhence & AVSEEK_SIZE) {
        const off_t llHere = lseek(p->lFd, 0, SEEK_CUR);
        const off_t llEnd = lseek(p->lFd, 0, SEEK_END);
        lseek(p->lFd, llHere, SEEK_SET);
        return llEnd;
    }
    // AVSEEK_FORCE is FFmpeg's own hint bit and means nothing to lseek, so it is masked off to
    // leave a plain SEEK_ value.
    const off_t l = lseek(p->lFd, off_t(llOffset), lWhence & ~AVSEEK_FORCE);
    return l < 0 ? AVERROR(errno) : int64_t(l);
}

// Releases an Encoder in any state of construction. Nothing is flushed here, so bytes still in the
// I/O buffer are dropped; Finish flushes before it calls this.
void Free(Encoder *p) {
    if (p->pIo != nullptr) {
        // avio_context_free does not release the buffer, and FFmpeg may have replaced the one Open
        // allocated, so the current pointer is taken from the context.
        av_freep(&p->pIo->buffer);
        avio_context_free(&p->pIo);
    }
    if (p->pFormat != nullptr) avformat_free_context(p->pFormat);
    avcodec_free_context(&p->pVideo);
    avcodec_free_context(&p->pAudio);
    sws_freeContext(p->pScaler);
    av_frame_free(&p->pPicture);
    av_frame_free(&p->pSoundFrame);
    av_packet_free(&p->pPacket);
    delete p;
}

// Sends a frame (or null: drain) and writes every packet that comes out.
bool Encode(Encoder *p, AVCodecContext *pCodec, AVStream *pStream, const AVFrame *pFrame,
            char *pError, size_t lBytes) {
    // The loop below empties the encoder after each send, so it has room for the next frame. A
    // null frame starts the drain, after which this codec accepts no more frames.
    int l = avcodec_send_frame(pCodec, pFrame);
    if (l < 0) {
        SetError(pError, lBytes, "cannot encode: " + AvError(l));
        return false;
    }
    for (;;) {
        l = avcodec_receive_packet(pCodec, p->pPacket);
        // EAGAIN means the encoder wants more input before it gives another packet, and EOF that a
        // drain is complete. Both are normal ends, and a frame may well yield no packet at all.
        if (l == AVERROR(EAGAIN) || l == AVERROR_EOF) return true;
        if (l < 0) {
            SetError(pError, lBytes, "cannot encode: " + AvError(l));
            return false;
        }
        // Writing the header may change a stream's time base, so timestamps are converted here.
        // With a codec base of 1/50 and a stream base of 1/1000, picture 3 goes from 3 to 60.
        av_packet_rescale_ts(p->pPacket, pCodec->time_base, pStream->time_base);
        p->pPacket->stream_index = pStream->index;
        // The muxer takes over the packet's data and leaves the packet blank for reuse. It may
        // hold packets back to order sound and picture by time.
        l = av_interleaved_write_frame(p->pFormat, p->pPacket);
        if (l < 0 || p->bIoFailed) {
            SetError(pError, lBytes,
                     std::string("cannot write: ") +
                         (p->bIoFailed ? strerror(p->lIoErrno) : AvError(l).c_str()));
            return false;
        }
    }
}

// Returns null when no candidate is built into FFmpeg; .webm has no fallback after VP8. OpenVideo
// turns null into an error message.
const AVCodec *VideoCodec(const std::string &sExtension) {
    if (sExtension == "webm") return avcodec_find_encoder(AV_CODEC_ID_VP8);
    const AVCodec *pCodec = avcodec_find_encoder_by_name("libx264");
    if (pCodec == nullptr) pCodec = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (pCodec == nullptr) pCodec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    return pCodec;
}

const AVCodec *AudioCodec(const std::string &sExtension) {
    if (sExtension == "webm") return avcodec_find_encoder(AV_CODEC_ID_VORBIS);
    if (sExtension == "mkv") return avcodec_find_encoder(AV_CODEC_ID_FLAC);
    return avcodec_find_encoder(AV_CODEC_ID_AAC);
}

bool OpenVideo(Encoder *p, const KorvexVideoEncoderSettings &s, const std::string &sExtension,
               char *pError, size_t lBytes) {
    const AVCodec *pCodec = VideoCodec(sExtension);
    if (pCodec == nullptr) {
        SetError(pError, lBytes, "this FFmpeg has no video encoder for ." + sExtension);
        return false;
    }
    p->pVideo = avcodec_alloc_context3(pCodec);
    p->pVideoStream = avformat_new_stream(p->pFormat, nullptr);
    if (p->pVideo == nullptr || p->pVideoStream == nullptr) {
        SetError(pError, lBytes, "out of memory");
        return false;
    }
    AVCodecContext *c = p->pVideo;
    // Doubling also makes both sizes even, as 4:2:0 needs: a width of 321 becomes 642.
    c->width = int(s.lWidth) * kScale;
    c->height = int(s.lHeight) * kScale;
    // The time base is the inverse of the frame rate, so one tick is one picture and Frame can
    // count 0, 1, 2 as timestamps even for a fractional rate.
    c->time_base = AVRational{int(s.lFrameRateDen), int(s.lFrameRateNum)};
    c->framerate = AVRational{int(s.lFrameRateNum), int(s.lFrameRateDen)};
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->gop_size = kKeyFrameInterval;
    if (pCodec->id == AV_CODEC_ID_H264) {
        // These are libx264's private options. The results are ignored, so another H.264 encoder
        // lacking them keeps its own defaults.
        av_opt_set(c->priv_data, "preset", kH264Preset, 0);
        av_opt_set(c->priv_data, "crf", kH264Crf, 0);
    } else if (pCodec->id == AV_CODEC_ID_VP8) {
        c->bit_rate = kVp8BitRate;
    } else {
        c->qmin = c->qmax = 2;  // MPEG-4 part 2: near lossless
    }
    // Such containers keep the codec's setup data in their header instead of in the stream. The
    // flag must be set before avcodec_open2, which produces that data.
    if (p->pFormat->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int l = avcodec_open2(c, pCodec, nullptr);
    if (l < 0) {
        SetError(pError, lBytes, std::string("cannot open the video encoder: ") + AvError(l));
        return false;
    }
    // Copied only after the open, when the encoder has filled in its setup data; the muxer writes
    // the header from this copy.
    avcodec_parameters_from_context(p->pVideoStream->codecpar, c);
    p->pVideoStream->time_base = c->time_base;
    p->pVideoStream->avg_frame_rate = c->framerate;
    p->pVideoStream->r_frame_rate = c->framerate;

    p->pPicture = av_frame_alloc();
    if (p->pPicture == nullptr) {
        SetError(pError, lBytes, "out of memory");
        return false;
    }
    p->pPicture->format = c->pix_fmt;
    p->pPicture->width = c->width;
    p->pPicture->height = c->height;
    if (av_frame_get_buffer(p->pPicture, 0) < 0) {
        SetError(pError, lBytes, "out of memory");
        return false;
    }
    // One scaler does both the enlargement and the change from RGB to YUV. SWS_POINT repeats
    // pixels without blending, so edges stay sharp.
    p->pScaler = sws_getContext(int(s.lWidth), int(s.lHeight), AV_PIX_FMT_RGB24, c->width,
                                c->height, c->pix_fmt, SWS_POINT, nullptr, nullptr, nullptr);
    if (p->pScaler == nullptr) {
        SetError(pError, lBytes, "cannot convert the picture for the video encoder");
        return false;
    }
    return true;
}

bool OpenAudio(Encoder *p, const KorvexVideoEncoderSettings &s, const std::string &sExtension,
               char *pError, size_t lBytes) {
    const AVCodec *pCodec = AudioCodec(sExtension);
    if (pCodec == nullptr) {
        SetError(pError, lBytes, "this FFmpeg has no sound encoder for ." + sExtension);
        return false;
    }
    p->pAudio = avcodec_alloc_context3(pCodec);
    p->pAudioStream = avformat_new_stream(p->pFormat, nullptr);
    if (p->pAudio == nullptr || p->pAudioStream == nullptr) {
        SetError(pError, lBytes, "out of memory");
        return false;
    }
    AVCodecContext *c = p->pAudio;
    c->sample_rate = int(s.lSampleRate);
    av_channel_layout_default(&c->ch_layout, int(s.lChannels));
    c->time_base = AVRational{1, int(s.lSampleRate)};
    // The first format the encoder takes of the two this side writes.
    c->sample_fmt = AV_SAMPLE_FMT_NONE;
    // The encoder's list is in its own order, and the first match wins: planar float or
    // interleaved 16-bit. FlushSound has a branch for each, so a format added here needs one
    // there.
    for (const AVSampleFormat *f = pCodec->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; f++) {
        if (*f == AV_SAMPLE_FMT_FLTP || *f == AV_SAMPLE_FMT_S16) {
            c->sample_fmt = *f;
            break;
        }
    }
    if (c->sample_fmt == AV_SAMPLE_FMT_NONE) {
        SetError(pError, lBytes, "the sound encoder takes no format this recorder gives");
        return false;
    }
    if (pCodec->id != AV_CODEC_ID_FLAC) c->bit_rate = kAacBitRate;
    if (p->pFormat->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int l = avcodec_open2(c, pCodec, nullptr);
    if (l < 0) {
        SetError(pError, lBytes, std::string("cannot open the sound encoder: ") + AvError(l));
        return false;
    }
    // As for the picture, this must follow the open; frame_size, used below, is likewise known
    // only then.
    avcodec_parameters_from_context(p->pAudioStream->codecpar, c);
    p->pAudioStream->time_base = c->time_base;
    p->pSoundFrame = av_frame_alloc();
    if (p->pSoundFrame == nullptr) {
        SetError(pError, lBytes, "out of memory");
        return false;
    }
    p->pSoundFrame->format = c->sample_fmt;
    av_channel_layout_copy(&p->pSoundFrame->ch_layout, &c->ch_layout);
    p->pSoundFrame->sample_rate = c->sample_rate;
    // Encoders that take any count (FLAC's says so) get 1 024 at a time too.
    p->pSoundFrame->nb_samples = c->frame_size > 0 ? c->frame_size : 1024;
    if (av_frame_get_buffer(p->pSoundFrame, 0) < 0) {
        SetError(pError, lBytes, "out of memory");
        return false;
    }
    return true;
}

void *Open(const KorvexVideoEncoderSettings *pSettings, char *pError, size_t lBytes) {
    const KorvexVideoEncoderSettings &s = *pSettings;
    const std::string sExtension = s.pExtension;
    const char *pFormatName = sExtension == "mp4"    ? "mp4"
                              : sExtension == "mov"  ? "mov"
                              : sExtension == "mkv"  ? "matroska"
                              : sExtension == "webm" ? "webm"
                                                     : nullptr;
    if (pFormatName == nullptr) {
        SetError(pError, lBytes, "a video is written as .mp4, .mov, .mkv or .webm");
        return nullptr;
    }
    // This level applies to the whole process, not just to this recording.
    av_log_set_level(AV_LOG_ERROR);
    Encoder *p = new Encoder;
    p->lFd = s.lFd;
    p->lWidth = s.lWidth;
    p->lChannels = s.lChannels == 2 ? 2 : 1;
    p->lHeight = s.lHeight;
    if (avformat_alloc_output_context2(&p->pFormat, nullptr, pFormatName, nullptr) < 0 ||
        p->pFormat == nullptr) {
        SetError(pError, lBytes, std::string("this FFmpeg cannot write ") + pFormatName);
        Free(p);
        return nullptr;
    }
    // Both streams must exist before the header is written, as the header describes them. A sample
    // rate of 0 skips the sound, leaving pAudio null, which Sound and Finish test.
    p->pPacket = av_packet_alloc();
    if (p->pPacket == nullptr || !OpenVideo(p, s, sExtension, pError, lBytes) ||
        (s.lSampleRate != 0 && !OpenAudio(p, s, sExtension, pError, lBytes))) {
        Free(p);
        return nullptr;
    }
    uint8_t *pBuffer = static_cast<uint8_t *>(av_malloc(kIoBufferBytes));
    p->pIo = pBuffer ? avio_alloc_context(pBuffer, kIoBufferBytes, 1, p, nullptr, WritePacket, Seek)
                     : nullptr;
    if (p->pIo == nullptr) {
        // Without a context nobody else owns the buffer, so it is freed here; once the context
        // exists, Free does it. av_free accepts null.
        av_free(pBuffer);
        SetError(pError, lBytes, "out of memory");
        Free(p);
        return nullptr;
    }
    // Must precede the header, whose bytes already go through WritePacket.
    p->pFormat->pb = p->pIo;
    const int l = avformat_write_header(p->pFormat, nullptr);
    if (l < 0 || p->bIoFailed) {
        SetError(pError, lBytes,
                 std::string("cannot write: ") +
                     (p->bIoFailed ? strerror(p->lIoErrno) : AvError(l).c_str()));
        Free(p);
        return nullptr;
    }
    p->bHeaderWritten = true;
    return p;
}

bool Frame(void *pEncoder, const uint8_t *pRgb, char *pError, size_t lBytes) {
    Encoder *p = static_cast<Encoder *>(pEncoder);
    // The encoder may still hold a reference to the last picture while it looks ahead. This gives
    // the frame a buffer of its own then, so that drawing the new picture does not alter the
    // queued one.
    if (av_frame_make_writable(p->pPicture) < 0) {
        SetError(pError, lBytes, "out of memory");
        return false;
    }
    const uint8_t *aSource[1] = {pRgb};
    // Rows are packed without padding: a width of 320 gives 960 bytes a row.
    const int aStride[1] = {int(p->lWidth) * 3};
    sws_scale(p->pScaler, aSource, aStride, 0, int(p->lHeight), p->pPicture->data,
              p->pPicture->linesize);
    p->pPicture->pts = p->llNextPicture++;
    return Encode(p, p->pVideo, p->pVideoStream, p->pPicture, pError, lBytes);
}

// Encodes the pending samples a whole sound frame at a time; with bLast the
// rest too, as a shorter frame where the encoder takes one, else padded.
bool FlushSound(Encoder *p, bool bLast, char *pError, size_t lBytes) {
    AVFrame *f = p->pSoundFrame;
    const int lFrame = p->pAudio->frame_size > 0 ? p->pAudio->frame_size : 1024;
    const bool bVariable = p->pAudio->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE;
    size_t lAt = 0;
    const size_t lChannels = size_t(p->lChannels);
    // Counts sample groups, one value per channel: 3200 stereo values make 1600. lAt counts in the
    // same unit and never passes this total, so the unsigned subtraction below cannot wrap.
    const size_t lPendingFrames = p->aPending.size() / lChannels;
    while (lPendingFrames - lAt >= size_t(lFrame) || (bLast && lAt < lPendingFrames)) {
        // With 1600 groups pending and frames of 1024, the first pass takes 1024. The other 576
        // wait for the next call, or with bLast make a second pass.
        const int lCount = int(std::min(lPendingFrames - lAt, size_t(lFrame)));
        if (av_frame_make_writable(f) < 0) {
            SetError(pError, lBytes, "out of memory");
            return false;
        }
        // Those last 576 go out as a frame of 576 if the encoder allows it; otherwise as 1024, the
        // final 448 being silence. The size is set after av_frame_make_writable, so any new buffer
        // has the full size of the frame before.
        f->nb_samples = (lCount < lFrame && bVariable) ? lCount : lFrame;
        for (int i = 0; i < f->nb_samples; i++) {
            for (size_t ch = 0; ch < lChannels; ch++) {
                const float fSample =
                    i < lCount ? p->aPending[(lAt + size_t(i)) * lChannels + ch] : 0.0f;
                if (p->pAudio->sample_fmt == AV_SAMPLE_FMT_FLTP) {
                    reinterpret_cast<float *>(f->data[ch])[i] = fSample;  // a plane a channel
                } else {
                    reinterpret_cast<int16_t *>(f->data[0])[size_t(i) * lChannels + ch] =
                        int16_t(fSample * 32768.0f);  // interleaved
                }
            }
        }
        f->pts = p->llNextSample;
        p->llNextSample += f->nb_samples;
        lAt += size_t(lCount);
        if (!Encode(p, p->pAudio, p->pAudioStream, f, pError, lBytes)) return false;
    }
    // Removes what was encoded in one go after the loop, instead of shifting the vector for every
    // frame.
    p->aPending.erase(p->aPending.begin(), p->aPending.begin() + long(lAt * lChannels));
    return true;
}

// lCount is the number of single values, not of stereo pairs. Without a sound track the samples
// are dropped and the call succeeds.
bool Sound(void *pEncoder, const int16_t *pSamples, size_t lCount, char *pError, size_t lBytes) {
    Encoder *p = static_cast<Encoder *>(pEncoder);
    if (p->pAudio == nullptr) return true;
    // Dividing by 32768 puts values in -1.0 up to just under 1.0. The 16-bit branch of FlushSound
    // multiplies by the same number, so 32767 comes back as 32767 and cannot overflow.
    for (size_t i = 0; i < lCount; i++) p->aPending.push_back(float(pSamples[i]) / 32768.0f);
    return FlushSound(p, false, pError, lBytes);
}

bool Finish(void *pEncoder, char *pError, size_t lBytes) {
    Encoder *p = static_cast<Encoder *>(pEncoder);
    bool bOk = true;
    if (p->pAudio != nullptr) {
        // The leftover samples must go in before the null frame, which closes the encoder to
        // input. The chain of && stops at the first failure and so keeps its message.
        bOk = FlushSound(p, true, pError, lBytes) &&
              Encode(p, p->pAudio, p->pAudioStream, nullptr, pError, lBytes);
    }
    bOk = bOk && Encode(p, p->pVideo, p->pVideoStream, nullptr, pError, lBytes);
    if (bOk) {
        // The trailer also writes packets the muxer was holding for interleaving, so both codecs
        // must be drained first. avio_flush then pushes the last buffered bytes to the descriptor;
        // it returns nothing, hence the test of bIoFailed.
        const int l = av_write_trailer(p->pFormat);
        avio_flush(p->pIo);
        if (l < 0 || p->bIoFailed) {
            SetError(pError, lBytes,
                     std::string("cannot write: ") +
                         (p->bIoFailed ? strerror(p->lIoErrno) : AvError(l).c_str()));
            bOk = false;
        }
    }
    // Freed on failure too, so the handle is dead whatever this returns. A failed Frame or Sound,
    // by contrast, leaves it for the caller to release.
    Free(p);
    return bOk;
}

void Abandon(void *pEncoder) { Free(static_cast<Encoder *>(pEncoder)); }

// The entries are matched by position and must keep the order of the fields in
// KorvexVideoEncoderApi.
constexpr KorvexVideoEncoderApi m_api = {
    kKorvexVideoEncoderVersion, Open, Frame, Sound, Finish, Abandon};

}  // namespace

// C linkage keeps the name unmangled and default visibility keeps it exported, so that it can be
// looked up by the string in kKorvexVideoEncoderSymbol. The table is static, so the pointer stays
// valid while the module is loaded.
extern "C" __attribute__((visibility("default"))) const KorvexVideoEncoderApi *
KorvexVideoEncoder_Api() {
    return &m_api;
}
