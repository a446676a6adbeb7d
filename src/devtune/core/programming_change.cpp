/*
 * Walks a change text from a device node down the tree, matching node texts, and hands the text
 * after "=" to the parameter it reaches. Each node passed is recorded in Walked, so callers learn
 * how far the walk got even when it fails.
 */
#include "devtune/core/programming_change.h"

#include <exception>

namespace sardon::devtune {

namespace {

TDevNode *childByText(const TDevNode &parent, std::string_view text)
{
    for (const auto &child : parent.Children())
        if (child->Text() == text)
            return child.get();
    return nullptr;
}

} // namespace

bool IsKeyChange(std::string_view change)
{
    return change.starts_with("Удаление всех ключей из прибора") || change.starts_with("Добавлен ключ")
           || change.starts_with("Ключ");
}

TProgrammingChange ApplyProgrammingChange(TDevTree &tree, int deviceAddress, std::string_view change)
{
    TProgrammingChange result;
    if (IsKeyChange(change))
        return result;
    TDevNode *node = tree.FindDevice(deviceAddress);
    return node ? ApplyPathChange(*node, change) : result;
}

TProgrammingChange ApplyPathChange(TDevNode &deviceNode, std::string_view change)
{
    TProgrammingChange result;
    const std::size_t equals = change.find('=');
    if (equals == std::string_view::npos)
        return result;
    TDevNode *node = &deviceNode;
    result.Walked.push_back(node);

    std::size_t from = 0;
    // Only dots before the "=" split the path, so in "Шлейф 1.Порог=1.5" the search finds the
    // value's dot past equals and stops, and the value keeps it.
    for (std::size_t dot = change.find('.'); dot != std::string_view::npos && dot < equals;
         dot = change.find('.', from)) {
        // The first child with a matching text is taken; a missing step returns with Walked
        // holding the nodes reached so far and Param left null.
        node = childByText(*node, change.substr(from, dot - from));
        if (!node)
            return result;
        result.Walked.push_back(node);
        from = dot + 1;
    }
    node = childByText(*node, change.substr(from, equals - from));
    if (!node)
        return result;
    result.Walked.push_back(node);
    TParam *param = node->Param();
    if (!param)
        return result;
    // A value the parameter refuses leaves Param null and keeps the exception's message in Error.
    try {
        param->SetText(change.substr(equals + 1));
        result.Param = param;
    } catch (const std::exception &e) {
        result.Error = e.what();
    }
    return result;
}

} // namespace sardon::devtune
