/*
 * Moves text tags, pictures and chapters from a source file into a finished one through TagLib.
 * readTags gathers them into a CarriedTags, cleaned and capped on the way, and writeTags puts such
 * a set into the output. Reading picks its branch by the class of the file TagLib opened, while
 * writing opens the class that the caller's TagContainer names. In writeTags the text properties
 * go in first, then pictures and ID3v2 chapters, and a single save at the end puts them on disk
 * together. Reading answers an exception with an empty result; writing throws RenderFailure.
 */
#include "tidewell-render/files/TagFile.h"

#include "foundation/RenderFailure.h"
#include "tidewell-render/files/DecodedFileReader.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/chapterframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/tableofcontentsframe.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <cstdio>
#include <limits>
#include <memory>

namespace tidewell::render
{
namespace
{
/** Tags that describe the old file, not the finished one: its encoder, its gapless timing and
    its loudness, all wrong once the audio has been leveled, finished and encoded again. */
bool describesOldFile (const std::string& name)
{
    // Only the start of the name counts, and case matters (TagLib's property keys are upper case):
    // "ENCODER" also drops "ENCODERSETTINGS", while a name with "ENCODER" further in is kept.
    for (const auto* prefix : { "REPLAYGAIN_", "R128_", "ENCODER", "ENCODING", "ENCODEDBY", "ITUNNORM", "ITUNSMPB", "ITUNPGAP" })
        if (name.rfind (prefix, 0) == 0)
            return true;

    return false;
}

// The `true` asks for UTF-8; without it TagLib converts to Latin-1 and loses characters outside
// it.
std::string utf8 (const TagLib::String& text) { return text.to8Bit (true); }
TagLib::String fromUtf8 (const std::string& text) { return TagLib::String (text, TagLib::String::UTF8); }

TagLib::ByteVector bytesOf (const std::vector<std::uint8_t>& data)
{
    // The explicit length keeps zero bytes, which picture data is full of, from ending the copy
    // early.
    return TagLib::ByteVector (reinterpret_cast<const char*> (data.data()), static_cast<unsigned int> (data.size()));
}

std::vector<std::uint8_t> dataOf (const TagLib::ByteVector& bytes)
{
    // Each char becomes an unsigned byte by value modulo 256, so a signed -119 arrives as 137.
    return std::vector<std::uint8_t> (bytes.begin(), bytes.end());
}

void addPicture (CarriedTags& tags, const TagLib::String& mimeType, const TagLib::String& description, int type, const TagLib::ByteVector& data)
{
    // An empty picture, one above the size limit, or one past the count limit is dropped without a
    // message, and the rest of the tags still go through.
    if (data.isEmpty() || data.size() > largestPictureBytes || tags.pictures.size() >= mostTagValues)
        return;

    auto mime = cleanTagText (utf8 (mimeType));

    // A MIME type that is empty after cleaning, or that fails the name check, becomes JPEG, which
    // is also what writePictures falls back to for an M4A cover.
    if (mime.empty() || ! isCleanTagName (mime))
        mime = "image/jpeg";

    // ID3v2 and FLAC number picture types from 0 to 20; a value outside that, such as 21, becomes
    // 3, the front cover.
    tags.pictures.push_back ({ mime, cleanTagText (utf8 (description)), type >= 0 && type <= 20 ? type : 3, dataOf (data) });
}

void readId3v2Pictures (CarriedTags& tags, TagLib::ID3v2::Tag* tag)
{
    // TagLib returns null for an MP3 without an ID3v2 tag.
    if (tag == nullptr)
        return;

    // frameList gives base-class frames, so the cast skips an entry that TagLib did not parse as
    // an attached picture.
    for (const auto* frame : tag->frameList ("APIC"))
        if (const auto* picture = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame*> (frame))
            addPicture (tags, picture->mimeType(), picture->description(), static_cast<int> (picture->type()), picture->picture());
}

void readXiphPictures (CarriedTags& tags, TagLib::Ogg::XiphComment* comment)
{
    if (comment == nullptr)
        return;

    for (const auto* picture : comment->pictureList())
        addPicture (tags, picture->mimeType(), picture->description(), static_cast<int> (picture->type()), picture->data());
}

void readPictures (CarriedTags& tags, TagLib::File* file)
{
    // A file of a class not tested here adds no pictures, which is no error.
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*> (file))
        readId3v2Pictures (tags, mpeg->ID3v2Tag());
    else if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*> (file))
        readId3v2Pictures (tags, wav->ID3v2Tag());
    else if (auto* flac = dynamic_cast<TagLib::FLAC::File*> (file))
    {
        // FLAC keeps pictures in metadata blocks of their own, so the file is asked for them and
        // not its Xiph comment.
        for (const auto* picture : flac->pictureList())
            addPicture (tags, picture->mimeType(), picture->description(), static_cast<int> (picture->type()), picture->data());
    }
    else if (auto* opus = dynamic_cast<TagLib::Ogg::Opus::File*> (file))
        readXiphPictures (tags, opus->tag());
    else if (auto* vorbis = dynamic_cast<TagLib::Ogg::Vorbis::File*> (file))
        readXiphPictures (tags, vorbis->tag());
    else if (auto* mp4 = dynamic_cast<TagLib::MP4::File*> (file); mp4 != nullptr && mp4->tag() != nullptr && mp4->tag()->contains ("covr"))
    {
        // A covr atom records neither a role nor a description, so each cover is carried as a
        // front cover (3) with an empty description; a format other than PNG is labelled JPEG.
        for (const auto& cover : mp4->tag()->item ("covr").toCoverArtList())
            addPicture (tags, cover.format() == TagLib::MP4::CoverArt::PNG ? "image/png" : "image/jpeg", "", 3, cover.data());
    }
}

/** ID3v2's CHAP frames: the start time in milliseconds, the title in an embedded TIT2 frame. */
void readId3v2Chapters (std::vector<CarriedTags::Chapter>& chapters, TagLib::ID3v2::Tag* tag)
{
    if (tag == nullptr)
        return;

    for (const auto* frame : tag->frameList ("CHAP"))
    {
        const auto* chapter = dynamic_cast<const TagLib::ID3v2::ChapterFrame*> (frame);

        // Past the limit the remaining frames are walked but not added.
        if (chapter == nullptr || chapters.size() >= mostChapters)
            continue;

        // The first embedded title counts; a chapter without one is kept with an empty title.
        const auto& titles = chapter->embeddedFrameList ("TIT2");
        chapters.push_back ({ static_cast<std::int64_t> (chapter->startTime()), titles.isEmpty() ? std::string() : utf8 (titles.front()->toString()) });
    }
}

/** The CHAPTERxxx and CHAPTERxxxNAME comments; a number without a readable time is no chapter. */
void readXiphChapters (std::vector<CarriedTags::Chapter>& chapters, TagLib::Ogg::XiphComment* comment)
{
    if (comment == nullptr)
        return;

    const auto& fields = comment->fieldListMap();

    // Each number is looked up by itself, so gaps do no harm and numbering may start at 000 or
    // 001: CHAPTER001 and CHAPTER003 alone give two chapters. A number of mostChapters or more is
    // not looked for.
    for (int number = 0; number < static_cast<int> (mostChapters); ++number)
    {
        char name[16];
        // Numbers are padded to at least three digits, so 7 looks up CHAPTER007.
        std::snprintf (name, sizeof (name), "CHAPTER%03d", number);
        const auto time = fields.find (name);

        if (time == fields.end() || time->second.isEmpty())
            continue;

        // Where a field is repeated, its first value is used, for the time as for the title below.
        if (const auto ms = chapterTimeMs (utf8 (time->second.front())))
        {
            const auto title = fields.find (std::string (name) + "NAME");
            chapters.push_back ({ *ms, title == fields.end() || title->second.isEmpty() ? std::string() : utf8 (title->second.front()) });
        }
    }
}

/** TagLib reads chapters where they are tags (ID3v2, Vorbis comments); an M4A's, which TagLib
    does not read, come through FFmpeg's reader of the file, as do a Matroska file's. */
std::vector<CarriedTags::Chapter> readChapters (const std::string& path, TagLib::File* file)
{
    std::vector<CarriedTags::Chapter> chapters;

    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*> (file))
        readId3v2Chapters (chapters, mpeg->ID3v2Tag());
    else if (auto* flac = dynamic_cast<TagLib::FLAC::File*> (file))
        readXiphChapters (chapters, flac->xiphComment());
    else if (auto* opus = dynamic_cast<TagLib::Ogg::Opus::File*> (file))
        readXiphChapters (chapters, opus->tag());
    else if (auto* vorbis = dynamic_cast<TagLib::Ogg::Vorbis::File*> (file))
        readXiphChapters (chapters, vorbis->tag());
    else if (file == nullptr || dynamic_cast<TagLib::MP4::File*> (file) != nullptr)
        chapters = readContainerChapters (path);

    // Chapters from each source pass through the same cleaning; a WAV matches no branch above and
    // arrives here with an empty list.
    return cleanChapters (std::move (chapters));
}

/** A table of contents and a CHAP frame for each chapter, which ends where the next starts. */
void writeId3v2Chapters (TagLib::ID3v2::Tag* tag, const CarriedTags& tags)
{
    // Frames already in the tag go first, so that old chapters and their table do not stand beside
    // the new ones.
    tag->removeFrames ("CTOC");
    tag->removeFrames ("CHAP");
    TagLib::ByteVectorList children;
    // All bits set is ID3v2's mark for a byte offset to be ignored.
    constexpr auto noOffset = std::numeric_limits<unsigned int>::max(); // times alone place them

    for (std::size_t i = 0; i < tags.chapters.size(); ++i)
    {
        const auto& chapter = tags.chapters[i];
        // Starts of 0 and 60000 with a length of 90000 give the ends 60000 and 90000. If lengthMs
        // lies before the last start, that chapter ends at its own start, never before it.
        const auto end = i + 1 < tags.chapters.size() ? tags.chapters[i + 1].startMs : std::max (tags.lengthMs, chapter.startMs);
        // The same id goes into the chapter frame and into the list of children, which is how the
        // table of contents refers to its chapters.
        const TagLib::ByteVector id (("chp" + std::to_string (i)).c_str());
        TagLib::ID3v2::FrameList embedded;

        if (! chapter.title.empty())
        {
            // The raw `new` is not a leak: the chapter frame takes over its embedded frames, and
            // the tag takes over the frames added to it.
            auto* title = new TagLib::ID3v2::TextIdentificationFrame ("TIT2", TagLib::String::UTF8);
            title->setText (fromUtf8 (chapter.title));
            embedded.append (title);
        }

        tag->addFrame (new TagLib::ID3v2::ChapterFrame (id, static_cast<unsigned int> (chapter.startMs), static_cast<unsigned int> (end), noOffset, noOffset, embedded));
        children.append (id);
    }

    // Built after the loop because it needs the complete list of ids. The caller comes here only
    // with chapters to write, so the table is not empty.
    auto* contents = new TagLib::ID3v2::TableOfContentsFrame ("toc", children);
    contents->setIsTopLevel (true);
    contents->setIsOrdered (true);
    tag->addFrame (contents);
}

void addXiphChapters (TagLib::PropertyMap& properties, const CarriedTags& tags)
{
    // Numbers run from 000 without gaps in the pattern readXiphChapters looks up, so the chapters
    // can be read back. An untitled chapter gets no NAME field, which the reader takes as an empty
    // title.
    for (std::size_t i = 0; i < tags.chapters.size(); ++i)
    {
        char name[16];
        std::snprintf (name, sizeof (name), "CHAPTER%03d", static_cast<int> (i));
        properties.insert (name, TagLib::StringList (fromUtf8 (chapterTimeText (tags.chapters[i].startMs))));

        if (! tags.chapters[i].title.empty())
            properties.insert (std::string (name) + "NAME", TagLib::StringList (fromUtf8 (tags.chapters[i].title)));
    }
}

// Opens the file by its container and skips the audio properties (`false`), as only tags are
// touched. TagLib's constructors do not report a failed open, so the caller must check isValid().
std::unique_ptr<TagLib::File> openFor (const std::string& path, TagContainer container)
{
    switch (container)
    {
        case TagContainer::mp3: return std::make_unique<TagLib::MPEG::File> (path.c_str(), false);
        case TagContainer::flac: return std::make_unique<TagLib::FLAC::File> (path.c_str(), false);
        case TagContainer::opus: return std::make_unique<TagLib::Ogg::Opus::File> (path.c_str(), false);
        case TagContainer::vorbis: return std::make_unique<TagLib::Ogg::Vorbis::File> (path.c_str(), false);
        case TagContainer::m4a: return std::make_unique<TagLib::MP4::File> (path.c_str(), false);
        case TagContainer::wav: return std::make_unique<TagLib::RIFF::WAV::File> (path.c_str(), false);
    }

    // Reached only by a value outside the enumeration; writeTags treats null like a file that
    // cannot be read.
    return nullptr;
}

// Makes a new object on each call because the FLAC file or Xiph comment it is added to takes
// ownership and deletes it; one object must not be added twice.
TagLib::FLAC::Picture* flacPicture (const CarriedTags::Picture& picture)
{
    auto* flac = new TagLib::FLAC::Picture();
    flac->setMimeType (fromUtf8 (picture.mimeType));
    flac->setDescription (fromUtf8 (picture.description));
    flac->setType (static_cast<TagLib::FLAC::Picture::Type> (picture.type));
    flac->setData (bytesOf (picture.data));
    return flac;
}

void writeId3v2Pictures (TagLib::ID3v2::Tag* tag, const CarriedTags& tags)
{
    // Adds one frame for each picture beside the frames the tag already holds; addFrame takes
    // ownership of it.
    for (const auto& picture : tags.pictures)
    {
        auto* frame = new TagLib::ID3v2::AttachedPictureFrame();
        frame->setMimeType (fromUtf8 (picture.mimeType));
        frame->setDescription (fromUtf8 (picture.description));
        frame->setType (static_cast<TagLib::ID3v2::AttachedPictureFrame::Type> (picture.type));
        frame->setPicture (bytesOf (picture.data));
        tag->addFrame (frame);
    }
}

void writePictures (TagLib::File& file, const CarriedTags& tags)
{
    // Returning here leaves the file's picture store alone; an M4A would otherwise have its covr
    // item set to an empty list.
    if (tags.pictures.empty())
        return;

    // `true` creates the tag if the MP3 has none yet, where a plain call could return null. A WAV
    // file object has its ID3v2 tag from the start.
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*> (&file))
        writeId3v2Pictures (mpeg->ID3v2Tag (true), tags);
    else if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*> (&file))
        writeId3v2Pictures (wav->ID3v2Tag(), tags);
    else if (auto* flac = dynamic_cast<TagLib::FLAC::File*> (&file))
    {
        for (const auto& picture : tags.pictures)
            flac->addPicture (flacPicture (picture));
    }
    else if (auto* opus = dynamic_cast<TagLib::Ogg::Opus::File*> (&file))
    {
        for (const auto& picture : tags.pictures)
            opus->tag()->addPicture (flacPicture (picture));
    }
    else if (auto* vorbis = dynamic_cast<TagLib::Ogg::Vorbis::File*> (&file))
    {
        for (const auto& picture : tags.pictures)
            vorbis->tag()->addPicture (flacPicture (picture));
    }
    else if (auto* mp4 = dynamic_cast<TagLib::MP4::File*> (&file))
    {
        // Covers are collected first because covr is a single item holding a list: setting it once
        // per picture would keep just the last. Description and picture type have no place there
        // and are dropped.
        TagLib::MP4::CoverArtList covers;

        for (const auto& picture : tags.pictures)
            covers.append (TagLib::MP4::CoverArt (picture.mimeType == "image/png" ? TagLib::MP4::CoverArt::PNG : TagLib::MP4::CoverArt::JPEG, bytesOf (picture.data)));

        mp4->tag()->setItem ("covr", covers);
    }
}
} // namespace

CarriedTags readTags (const std::string& path)
{
    CarriedTags tags;

    try
    {
        TagLib::FileRef file (path.c_str(), false);

        // Without a usable TagLib file there are no text tags or pictures to be had, but the
        // container may still hold chapters, so those are read before returning.
        if (file.isNull() || file.file() == nullptr || ! file.file()->isValid())
        {
            tags.chapters = readChapters (path, nullptr);
            return tags;
        }

        const auto properties = file.file()->properties();

        for (const auto& [name, values] : properties)
        {
            const auto key = utf8 (name);

            // Chapter fields are skipped because they travel in tags.chapters; carried here too,
            // they would reach the output twice. The last test limits the number of names.
            if (! isCleanTagName (key) || describesOldFile (key) || isChapterFieldName (key) || tags.properties.size() >= mostTagValues)
                continue;

            std::vector<std::string> kept;

            // Values that clean to nothing are dropped, and the limit applies again to the values
            // of one name.
            for (const auto& value : values)
                if (auto clean = cleanTagText (utf8 (value)); ! clean.empty() && kept.size() < mostTagValues)
                    kept.push_back (std::move (clean));

            // A name left without values is not carried, so an entry in properties has at least
            // one.
            if (! kept.empty())
                tags.properties.push_back ({ key, std::move (kept) });
        }

        readPictures (tags, file.file());
        tags.chapters = readChapters (path, file.file());
    }
    catch (const std::exception&)
    {
        // Gives up what was gathered before the exception too, so the caller gets a complete set
        // or an empty one.
        return {};
    }

    return tags;
}

bool holdsChapters (TagContainer container) noexcept
{
    return container != TagContainer::wav;
}

// Opens, fills and saves the file at `path`; `targetPath` appears only in the messages, as the
// user does not know the temporary name.
std::vector<std::string> writeTags (const std::string& path, const std::string& targetPath, TagContainer container, const CarriedTags& tags)
{
    std::vector<std::string> written;

    // With nothing to carry, the file is not even opened and keeps its bytes as encoded.
    if (tags.empty())
        return written;

    auto file = openFor (path, container);

    if (file == nullptr || ! file->isValid())
        throw RenderFailure (ExitCode::renderFailed, "cannot tag the output (TagLib does not read it back): " + inQuotes (targetPath));

    TagLib::PropertyMap properties;

    for (const auto& [name, values] : tags.properties)
    {
        TagLib::StringList list;

        for (const auto& value : values)
            list.append (fromUtf8 (value));

        properties.insert (fromUtf8 (name), list);
    }

    // In these three formats chapters are ordinary comments, so they must be in the map before
    // setProperties; MP3 gets frames of its own further down.
    const bool xiphChapters = container == TagContainer::flac || container == TagContainer::opus || container == TagContainer::vorbis;

    if (xiphChapters)
        addXiphChapters (properties, tags);

    // What the format has no place for comes back unsupported and is left out of the count.
    auto refused = file->setProperties (properties);

    // M4A keeps what iTunes has no atom for (the loudness tags among them) as freeform items.
    if (auto* mp4 = dynamic_cast<TagLib::MP4::File*> (file.get()))
    {
        // A refused name such as MYFIELD is stored under "----:com.apple.iTunes:MYFIELD". Clearing
        // the refusals afterwards makes these names count as written below.
        for (const auto& [name, values] : refused)
            mp4->tag()->setItem ("----:com.apple.iTunes:" + name, values);

        refused.clear();
    }

    // Goes through the carried names, not the map, so the CHAPTERxxx comments are not listed one
    // by one but as the single "CHAPTERS" below.
    for (const auto& [name, values] : tags.properties)
        if (! refused.contains (fromUtf8 (name)))
            written.push_back (name);

    writePictures (*file, tags);

    if (! tags.chapters.empty())
    {
        if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*> (file.get()))
            writeId3v2Chapters (mpeg->ID3v2Tag (true), tags);

        // An M4A's chapters went in with its audio (EncodedFileWriter); WAV has no place for them.
        if (holdsChapters (container))
            written.push_back ("CHAPTERS");
    }

    // One entry, however many pictures there are.
    if (! tags.pictures.empty())
        written.push_back ("PICTURE");

    bool saved = false;

    // The MP3 class has its own save: write only the ID3v2 tag, as version 2.4, and strip other
    // kinds such as ID3v1 and APE, which could contradict it.
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*> (file.get()))
        saved = mpeg->save (TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v4);
    else
        saved = file->save();

    // Until this save the changes were only in memory, so the list of names is returned only once
    // they are in the file.
    if (! saved)
        throw RenderFailure (ExitCode::renderFailed, "cannot tag the output (saving the tags failed): " + inQuotes (targetPath));

    return written;
}
} // namespace tidewell::render
