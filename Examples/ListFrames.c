/* Lists the frames of a recording. Usage: ListFrames [--stream] FILE */
#define _POSIX_C_SOURCE 200809L

#include <Vexil.h>

#include <semaphore.h>
#include <stdio.h>
#include <string.h>

static void PrintFrame(const VX_FRAME_INFO* frame)
{
    static const char* const kinds[] = {"other", "video", "audio", "data"};

    const int kind = frame->frametype >= 0 && frame->frametype <= VX_FRAME_DATA ? frame->frametype : 0;

    printf("%-5s  codec %3d  %8u bytes  %8u ms", kinds[kind], frame->encodetype, frame->framebodylen, frame->timestamp);
    if (frame->frametype == VX_FRAME_VIDEO)
        printf("  %dx%d", frame->width, frame->height);
    if (frame->valid != VX_STATUS_OK)
        printf("  status %u", frame->valid);
    putchar('\n');
}

static int OnFrame(void* sender, VX_FRAME_INFO* frame, VX_INDEX_INFO* index, uint32_t progress, void* finished)
{
    (void)sender, (void)index, (void)progress;
    if (frame)
        PrintFrame(frame);
    else
        sem_post(finished);
    return 0;
}

/* The file road: the library reads the file on a thread of its own and calls back. */
static int ListFile(const char* path)
{
    const VX_HANDLE handle = VX_CreateFileHandle(VX_STREAM_UNKNOWN, path);
    if (!handle)
        return VX_ERR_FILE_OPEN;

    sem_t finished;
    sem_init(&finished, 0, 0);
    int result = VX_FileParser(handle, OnFrame, NULL, &finished);
    if (result == VX_OK) {
        sem_wait(&finished);
        result = VX_GetLastError(handle);
    }
    VX_Destroy(handle);
    sem_destroy(&finished);
    return result;
}

static void PrintQueuedFrames(VX_HANDLE handle)
{
    VX_FRAME_INFO frame;
    while (VX_GetOneFrame(handle, &frame) == VX_OK)
        PrintFrame(&frame);
}

/* The stream road: feed bytes as they come, and fetch the frames that each chunk completes. */
static int ListStream(const char* path)
{
    FILE* file = fopen(path, "rb");
    if (!file)
        return VX_ERR_FILE_OPEN;

    const VX_HANDLE handle = VX_CreateVexil(0);
    uint8_t chunk[4096];
    size_t length;
    int result = VX_OK;
    while ((result == VX_OK || result == VX_ERR_UNKNOWN_FORMAT) && (length = fread(chunk, 1, sizeof chunk, file)) > 0) {
        result = VX_ParseData(handle, chunk, (int)length);
        PrintQueuedFrames(handle);
    }
    /* Detection may have been waiting for the end of the input: the flush decides then. */
    if (result == VX_OK || result == VX_ERR_UNKNOWN_FORMAT)
        result = ferror(file) ? VX_ERR_FILE_READ : VX_FlushBuffer(handle);
    PrintQueuedFrames(handle);

    VX_Destroy(handle);
    fclose(file);
    /* The text of this code belongs to its other meaning. */
    return result == VX_ERR_UNKNOWN_FORMAT ? VX_ERR_STREAM_UNSUPPORTED : result;
}

int main(int argc, char** argv)
{
    const int asStream = argc > 1 && strcmp(argv[1], "--stream") == 0;
    if (argc != 2 + asStream) {
        fprintf(stderr, "Usage: %s [--stream] FILE\n", argv[0]);
        return 2;
    }

    const int result = asStream ? ListStream(argv[2]) : ListFile(argv[1]);
    if (result != VX_OK) {
        const char* text;
        VX_ErrorToString(result, &text);
        fprintf(stderr, "%s\n", text);
    }
    return result != VX_OK;
}
