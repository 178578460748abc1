import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from './views/App';
import { dashboardStore } from './state/store';
import './theme/theme.css';

// The first view must draw the sites with their keys, so wait for the keychain.
await dashboardStore.restoreKeys();

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
