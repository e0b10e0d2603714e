#include "exportprogress.h"

void ExportProgress::pageDone(int done, int total) const
{
    if (m_callback && !m_callback(done, total))
        throw ExportCancelled();
}
