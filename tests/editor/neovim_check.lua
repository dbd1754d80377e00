-- Run by neovim_check.sh in `nvim --headless` on a copy of tests/lsp/mistakes.vx,
-- through Neovim's own LSP client and editors/neovim: the findings, a
-- completion, a definition jump and a rename. Writes one line per check to
-- the file in g:vorlix_result and quits.
local lines = {}
local function check(what, ok, detail)
  table.insert(lines, (ok and 'ok ' or 'FAIL ') .. what .. (ok and '' or (': ' .. vim.inspect(detail))))
end
local function finish()
  vim.fn.writefile(lines, vim.g.vorlix_result)
  vim.cmd('qall!')
end

local buf = vim.api.nvim_get_current_buf()
check('filetype', vim.bo.filetype == 'vorlix', vim.bo.filetype)

-- The findings, published when the server has the text.
local got = vim.wait(20000, function() return #vim.diagnostic.get(buf) >= 3 end, 50)
local codes = {}
for _, d in ipairs(vim.diagnostic.get(buf)) do
  table.insert(codes, (d.lnum + 1) .. ':' .. tostring(d.code or (d.user_data and d.user_data.lsp and d.user_data.lsp.code)))
end
table.sort(codes)
check('diagnostics', got and vim.deep_equal(codes, { '4:VX0101', '5:VX0201', '8:VX0301' }), codes)

-- A mistake fixed as one types: ECOHLN -> ECHOLN on line 4.
vim.api.nvim_buf_set_text(buf, 3, 2, 3, 4, { 'HO' })
got = vim.wait(10000, function() return #vim.diagnostic.get(buf) == 2 end, 50)
check('diagnostics after an edit', got, vim.diagnostic.get(buf))

-- Completion inside "[" on line 5: the declared variables.
local result = vim.lsp.buf_request_sync(buf, 'textDocument/completion', {
  textDocument = { uri = vim.uri_from_bufnr(buf) },
  position = { line = 4, character = 8 },
}, 10000)
local labels = {}
for _, answer in pairs(result or {}) do
  for _, item in ipairs((answer.result or {}).items or answer.result or {}) do
    labels[item.label] = true
  end
end
check('completion', labels['name'] and labels['count'], labels)

-- Definition: from "GOTO start" (line 9) to the label on line 3.
vim.api.nvim_win_set_cursor(0, { 9, 6 })
vim.lsp.buf.definition()
got = vim.wait(10000, function() return vim.api.nvim_win_get_cursor(0)[1] == 3 end, 50)
check('definition jump', got, vim.api.nvim_win_get_cursor(0))

-- Rename [count] (line 6) to [total]: the DEC, the LET and the IF change.
vim.api.nvim_win_set_cursor(0, { 6, 6 })
vim.lsp.buf.rename('total')
got = vim.wait(10000, function()
  return vim.api.nvim_buf_get_lines(buf, 5, 6, false)[1] == 'LET [total] 1'
end, 50)
check('rename', got and vim.api.nvim_buf_get_lines(buf, 1, 2, false)[1] == 'DEC [name],[total]'
  and vim.api.nvim_buf_get_lines(buf, 7, 8, false)[1] == "IF [total]=' 2' GOTO strat",
  vim.api.nvim_buf_get_lines(buf, 0, -1, false))

finish()
