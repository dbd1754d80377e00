-- Vorlix PL in Neovim: vxls, the language server, for the scripts of the
-- filetype vorlix. Neovim's own client does the rest: the findings as signs
-- and virtual text as you type, completion (omnifunc, CTRL-X CTRL-O), and
-- vim.lsp.buf.definition, .references, .rename, .hover, .code_action,
-- .document_symbol.
--
--   require('vorlix').cmd = { '/path/to/vxls' }   -- another server program
local M = {}

M.cmd = { 'vxls' }

-- One server per folder of scripts (Neovim 0.7 starts it by hand, later
-- versions through vim.lsp.start, which reuses a running one).
local clients = {}

function M.start(bufnr)
  bufnr = bufnr or vim.api.nvim_get_current_buf()
  local folder = vim.fn.fnamemodify(vim.api.nvim_buf_get_name(bufnr), ':p:h')
  local config = {
    name = 'vxls',
    cmd = M.cmd,
    root_dir = folder,
    on_attach = function(_, attached)
      vim.api.nvim_buf_set_option(attached, 'omnifunc', 'v:lua.vim.lsp.omnifunc')
    end,
  }
  if vim.lsp.start then
    return vim.lsp.start(config, { bufnr = bufnr })
  end
  local id = clients[folder]
  if not id or vim.lsp.client_is_stopped(id) then
    id = vim.lsp.start_client(config)
    clients[folder] = id
  end
  if id then
    vim.lsp.buf_attach_client(bufnr, id)
  end
  return id
end

return M
