#pragma once

#include "concentrationgraph.h"

#include <QImage>
#include <QSize>
#include <memory>

// A picture of a report, drawn when its page is drawn. A prepared report holds
// what its pictures show, not their pixels: a report of a thousand graph pages
// keeps a thousand small descriptions, and each picture exists only while its
// page is written or shown.
class ReportPicture
{
public:
    virtual ~ReportPicture() = default;
    // The picture's size in pixels (drawn at one report unit per pixel).
    virtual QSize size() const = 0;
    // The picture itself; null when there is none.
    virtual QImage image() const = 0;
};

using ReportPictureRef = std::shared_ptr<const ReportPicture>;

// A ready picture, kept as given.
class ImagePicture : public ReportPicture
{
public:
    explicit ImagePicture(QImage image)
        : m_image(std::move(image))
    {
    }
    QSize size() const override { return m_image.size(); }
    QImage image() const override { return m_image; }

private:
    QImage m_image;
};

// The concentration graph as the result and comparison reports carry it:
// drawn from its data and turned for the page (690 x 850) each time it is
// asked for.
class GraphPicture : public ReportPicture
{
public:
    explicit GraphPicture(GraphData data)
        : m_data(std::move(data))
    {
    }
    const GraphData &data() const { return m_data; }
    QSize size() const override
    {
        return QSize(ConcentrationGraph::ReportHeight, ConcentrationGraph::ReportWidth);
    }
    QImage image() const override { return ConcentrationGraph::reportPicture(m_data); }

private:
    GraphData m_data;
};
